// A program that faults where a fault handler that took a lock, allocated, or trusted its own
// path would hang or die unreported. The mode is the first argument:
//   malloc   the fault strikes inside malloc while the allocator's lock is held
//   loader   the fault strikes while another thread holds the loader's lock (it waits inside
//            a dl_iterate_phdr callback), which the unwinder's table lookup takes
//   environ  the environment cannot be read, so the handler faults again at its first look
//   exit     the end of the run faults, after the report has been written, every time
// The allocator is the program's own: a bump allocator behind a spin lock, which a second
// entry from the fault handler would wait for forever. Under AddressSanitizer, which brings
// its own allocator (and ThreadSanitizer likewise), the program keeps the sanitizer's and
// has no malloc mode.
#include <link.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/exit_door.hpp"
#include "runtime/faults.hpp"
#include "runtime/lifecycle.hpp"

extern char** environ;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OWN_ALLOCATOR 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define OWN_ALLOCATOR 0
#endif
#endif
#ifndef OWN_ALLOCATOR
#define OWN_ALLOCATOR 1
#endif

namespace {

// A store into the first page, which is never mapped: not through a null pointer, which
// the undefined-behaviour sanitizer would catch before the processor does. The address is
// read at run time, so the compiler sees no store it could call out of bounds.
volatile std::uintptr_t unmapped_address = 16;

void fault() {
    *reinterpret_cast<volatile int*>(unmapped_address) = 1;
}

#if OWN_ALLOCATOR
std::atomic_flag allocator_lock = ATOMIC_FLAG_INIT;
alignas(64) unsigned char arena[16 << 20];
std::size_t arena_used = 0;
std::atomic<bool> fault_inside_malloc{false};

// Each block is preceded by its size, so that realloc knows how much to copy.
void* allocate(std::size_t size, std::size_t alignment) {
    while (allocator_lock.test_and_set(std::memory_order_acquire)) {}
    if (fault_inside_malloc.load()) fault();
    if (alignment < 16) alignment = 16;
    std::size_t start = (arena_used + sizeof(std::size_t) + alignment - 1) & ~(alignment - 1);
    void* block = nullptr;
    if (start + size <= sizeof arena) {
        std::memcpy(arena + start - sizeof(std::size_t), &size, sizeof size);
        arena_used = start + size;
        block = arena + start;
    }
    allocator_lock.clear(std::memory_order_release);
    return block;
}

std::size_t size_of(void* block) {
    std::size_t size;
    std::memcpy(&size, static_cast<unsigned char*>(block) - sizeof size, sizeof size);
    return size;
}
#endif

std::atomic<bool> loader_held{false};

int hold_loader(dl_phdr_info*, std::size_t, void*) {
    loader_held.store(true);
    for (;;)
        pause();
}

void* loader_holder(void*) {
    dl_iterate_phdr(hold_loader, nullptr);
    return nullptr;
}

[[noreturn]] void faulting_door(int) {
    fault();
    _exit(99);
}

} // namespace

#if OWN_ALLOCATOR
extern "C" {
void* malloc(std::size_t size) {
    return allocate(size, 16);
}
void free(void*) {}
void* calloc(std::size_t count, std::size_t size) {
    void* block = allocate(count * size, 16);
    if (block != nullptr) std::memset(block, 0, count * size);
    return block;
}
void* realloc(void* old, std::size_t size) {
    void* block = allocate(size, 16);
    if (block != nullptr && old != nullptr) {
        const std::size_t kept = size_of(old);
        std::memcpy(block, old, kept < size ? kept : size);
    }
    return block;
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return allocate(size, alignment);
}
void* memalign(std::size_t alignment, std::size_t size) {
    return allocate(size, alignment);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    *out = allocate(size, alignment);
    return *out != nullptr ? 0 : 12;
}
void* valloc(std::size_t size) {
    return allocate(size, 4096);
}
void* pvalloc(std::size_t size) {
    return allocate((size + 4095) & ~std::size_t{4095}, 4096);
}
std::size_t malloc_usable_size(void* block) {
    return block != nullptr ? size_of(block) : 0;
}
}
#endif

int main(int argc, char** argv) {
    vex_install_fault_guard();
    vex_init(argc, argv);
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "malloc") == 0) {
#if !OWN_ALLOCATOR
        return 77;
#else
        fault_inside_malloc.store(true);
        // Through a volatile pointer: the compiler may otherwise leave out an allocation
        // whose block is never used.
        void* (*volatile allocate_block)(std::size_t) = malloc;
        return allocate_block(32) != nullptr ? 0 : 1;
#endif
    }
    if (std::strcmp(mode, "loader") == 0) {
        pthread_t holder;
        if (pthread_create(&holder, nullptr, loader_holder, nullptr) != 0) return 3;
        while (!loader_held.load())
            sched_yield();
        fault();
    }
    if (std::strcmp(mode, "environ") == 0) {
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        environ = static_cast<char**>(page);
        fault();
    }
    if (std::strcmp(mode, "exit") == 0) {
        vex_set_exit_door(faulting_door);
        fault();
    }
    return 2;
}
