// The walk along frame records, on chains laid out by hand on the test's own stack: where
// it follows a record, and where a chain that went astray ends it.
#include "runtime/stack_walk.hpp"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

[[gnu::noinline]] void some_code() {
    asm volatile("" ::: "memory");
}

TEST(StackWalk, FollowsRecordsUpTheStackAndEndsWhereTheChainGoesAstray) {
    alignas(16) std::uintptr_t stack[32] = {};
    auto at = [&stack](int i) { return reinterpret_cast<std::uintptr_t>(&stack[i]); };
    const std::uintptr_t code = reinterpret_cast<std::uintptr_t>(&some_code) + 1;
    const std::uintptr_t data = at(30);
    // A record is [caller's record, return address].
    auto record = [&stack](int i, std::uintptr_t next, std::uintptr_t ret) {
        stack[i] = next;
        stack[i + 1] = ret;
    };
    struct expected_frame {
        std::uintptr_t pc;
        std::uintptr_t cfa;
    };
    struct walk_case {
        const char* name;
        vex_walk_start start;
        int capacity;
        std::vector<expected_frame> frames;
    };

    record(0, at(8), code + 1);
    record(8, at(16), code + 2);
    record(16, 0, code + 3);         // the outermost frame: no caller's record
    record(20, at(20), code + 4);    // a record pointing at itself
    record(24, at(8) + 4, code + 5); // a misaligned caller's record
    record(26, at(8), data);         // a return address outside the code
    record(28, at(4), code + 6);     // a caller's record below this one

    const walk_case cases[] = {
        {"whole chain",
         {code, at(0), at(0)},
         16,
         {{code, at(2)}, {code + 1, at(10)}, {code + 2, at(18)}, {code + 3, 0}}},
        {"capacity", {code, at(0), at(0)}, 2, {{code, at(2)}, {code + 1, at(10)}}},
        {"record at itself", {code, at(20), at(20)}, 16, {{code, at(22)}, {code + 4, 0}}},
        {"misaligned record", {code, at(24), at(24)}, 16, {{code, at(26)}, {code + 5, 0}}},
        {"return address outside the code", {code, at(26), at(26)}, 16, {{code, at(28)}}},
        {"record below the previous one",
         {code, at(28), at(28)},
         16,
         {{code, at(30)}, {code + 6, 0}}},
        {"start record below the stack pointer", {code, at(0), at(2)}, 16, {{code, 0}}},
        {"no start record", {code, 0, at(0)}, 16, {{code, 0}}},
        // A jump to address 0: shown as the one frame, nothing to go on from.
        {"start outside the code", {0, at(0), at(0)}, 16, {{0, at(2)}}},
    };
    for (const walk_case& c : cases) {
        SCOPED_TRACE(c.name);
        vex_frame frames[16];
        const int count = vex_walk_stack(c.start, frames, c.capacity);
        ASSERT_EQ(count, static_cast<int>(c.frames.size()));
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(frames[i].pc, c.frames[i].pc) << "frame " << i;
            EXPECT_EQ(frames[i].cfa, c.frames[i].cfa) << "frame " << i;
        }
    }
}

} // namespace
