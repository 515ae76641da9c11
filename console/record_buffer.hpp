// The record under construction: characters kept inline up to a size that holds every
// record of the dialog, and on the heap beyond it. A run of the dialog therefore builds its
// records without allocating, and a longer record still has no length limit.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

class vex_record_buffer {
  public:
    vex_record_buffer() = default;
    vex_record_buffer(const vex_record_buffer&) = delete;
    vex_record_buffer& operator=(const vex_record_buffer&) = delete;
    ~vex_record_buffer() {
        if (data_ != inline_) std::free(data_);
    }

    const char* data() const { return data_; }
    std::size_t size() const { return size_; }
    void clear() { size_ = 0; }

    // Room for n more characters at the end, counted into the size; nullptr when the
    // buffer cannot grow (nothing is changed then).
    char* extend(std::size_t n) {
        if (n > capacity_ - size_ && !grow(n)) return nullptr;
        char* tail = data_ + size_;
        size_ += n;
        return tail;
    }

    bool append(const char* text, std::size_t n) {
        char* tail = extend(n);
        if (tail == nullptr) return false;
        std::memcpy(tail, text, n);
        return true;
    }

  private:
    bool grow(std::size_t n) {
        std::size_t wanted = capacity_;
        while (n > wanted - size_) {
            if (wanted > static_cast<std::size_t>(-1) / 2) return false;
            wanted *= 2;
        }
        char* bigger = static_cast<char*>(std::malloc(wanted));
        if (bigger == nullptr) return false;
        std::memcpy(bigger, data_, size_);
        if (data_ != inline_) std::free(data_);
        data_ = bigger;
        capacity_ = wanted;
        return true;
    }

    static constexpr std::size_t inline_capacity = 128;
    char inline_[inline_capacity];
    char* data_ = inline_;
    std::size_t size_ = 0;
    std::size_t capacity_ = inline_capacity;
};
