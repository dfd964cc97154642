// Owners for the kernel handles the Win32 side holds: each is given back when its owner goes.
#pragma once

#include <windows.h>

#include <utility>

namespace qlx {

template <typename T>
constexpr T zeroValue() {
    return T{};
}

// `None` gives the value that means "no handle" (null for most, INVALID_HANDLE_VALUE for a few).
template <typename T, auto Close, auto None = &zeroValue<T>>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(T value) : m_value(value) {}
    UniqueHandle(UniqueHandle&& other) noexcept : m_value(std::exchange(other.m_value, None())) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(std::exchange(other.m_value, None()));
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    T get() const { return m_value; }
    explicit operator bool() const { return m_value != None(); }
    void reset(T value = None()) {
        if (m_value != None()) Close(m_value);
        m_value = value;
    }

private:
    T m_value = None();
};

inline void closeKernelHandle(HANDLE h) { CloseHandle(h); }
inline void closeFindHandle(HANDLE h) { FindClose(h); }
inline HANDLE invalidHandleValue() { return INVALID_HANDLE_VALUE; }

// Process, thread and event handles whose "none" is null.
using unique_handle = UniqueHandle<HANDLE, closeKernelHandle>;
// Files opened with CreateFileW, whose "none" is INVALID_HANDLE_VALUE.
using unique_file = UniqueHandle<HANDLE, closeKernelHandle, invalidHandleValue>;
// A FindFirstFileW search.
using unique_find = UniqueHandle<HANDLE, closeFindHandle, invalidHandleValue>;

}  // namespace qlx
