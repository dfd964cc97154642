# GoogleTest needs std::mutex, which only the posix thread model has; these builds never ship.
set(QLX_MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686-common.cmake)
