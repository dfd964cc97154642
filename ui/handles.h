// Owners for the raw handles the Win32 side holds: each is given back when its owner goes.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <utility>

namespace qlx::ui {

template <typename T, auto Close>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(T value) : m_value(value) {}
    UniqueHandle(UniqueHandle&& other) noexcept : m_value(std::exchange(other.m_value, T{})) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(std::exchange(other.m_value, T{}));
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    T get() const { return m_value; }
    explicit operator bool() const { return m_value != T{}; }
    void reset(T value = T{}) {
        if (m_value != T{}) Close(m_value);
        m_value = value;
    }

private:
    T m_value{};
};

inline void closeKernelHandle(HANDLE h) { CloseHandle(h); }
inline void deleteGdiObject(HGDIOBJ o) { DeleteObject(o); }
inline void deleteDc(HDC dc) { DeleteDC(dc); }
inline void freeCoTaskMemory(void* p) { CoTaskMemFree(p); }

// Process, thread and file handles whose "none" is null (not INVALID_HANDLE_VALUE).
using unique_handle = UniqueHandle<HANDLE, closeKernelHandle>;
using unique_bitmap = UniqueHandle<HBITMAP, deleteGdiObject>;
using unique_dc = UniqueHandle<HDC, deleteDc>;  // from CreateCompatibleDC
template <typename T>
using unique_cotaskmem = UniqueHandle<T*, freeCoTaskMemory>;

// An object selected into a device context, selected out again at the end of the scope.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(SelectObject(dc, object)) {}
    ~SelectedObject() { SelectObject(m_dc, m_previous); }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// COM on the calling thread for the length of the scope; uninitialised only when it was initialised.
class ComApartment {
public:
    ComApartment() : m_result(CoInitialize(nullptr)) {}
    ~ComApartment() {
        if (SUCCEEDED(m_result)) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    HRESULT m_result;
};

}  // namespace qlx::ui
