// Owners for the raw handles the Win32 side holds: each is given back when its owner goes. The
// kernel ones live in services; the GDI and COM ones are the ui's own.
#pragma once

#include <windows.h>
#include <objbase.h>

#include "services/handles_win.h"

namespace qlx::ui {

using qlx::unique_handle;
using qlx::UniqueHandle;

inline void deleteGdiObject(HGDIOBJ o) { DeleteObject(o); }
inline void deleteDc(HDC dc) { DeleteDC(dc); }
inline void freeCoTaskMemory(void* p) { CoTaskMemFree(p); }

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
