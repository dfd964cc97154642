# XP-clean programs: the exe, the end-to-end driver and the stand-ins.
set(QLX_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686-common.cmake)
