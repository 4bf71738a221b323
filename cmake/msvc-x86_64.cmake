# 64-bit Windows DLLs with the MSVC C++ ABI, for hosts built with Visual C++ (the V8-API
# support modules): clang in MSVC mode over MinGW-w64's C headers (UCRT) and the cross
# g++'s libstdc++ headers, used as headers only; lld-link against ucrtbase.dll and
# kernel32 with MinGW-w64's import libraries. No MSVC runtime library is linked: the
# little it would give lives in support/common/msvc.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ORVEL_MSVC_ABI ON)
set(ORVEL_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET x86_64-pc-windows-msvc)
set(CMAKE_CXX_COMPILER_TARGET x86_64-pc-windows-msvc)
set(CMAKE_DLLTOOL llvm-dlltool)
set(CMAKE_OBJDUMP llvm-objdump)
# The compiler checks cannot link a program without a runtime library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(mingw_root /usr/${ORVEL_TRIPLE})
set(gcc_root /usr/lib/gcc/${ORVEL_TRIPLE}/12-posix)
set(ORVEL_MINGW_LIBS ${mingw_root}/lib)
set(ORVEL_GCC_LIBS ${gcc_root})

# The MinGW headers parse in MSVC mode only as GNU C 4.2.1 with __declspec left alone.
# libstdc++ keeps no explicit instantiations here: its std::string is instantiated in our
# objects (assertions on also turns the extern templates off), the allocators that the
# headers still leave to libstdc++ in support/common/msvc. Function-local statics are
# guarded as the MSVC ABI does it (thread-safe statics, the default): the helpers that the
# Visual C++ runtime would give are in support/common/msvc. No C++ exceptions and no
# run-time type information: nothing here uses them, and no runtime provides them.
set(msvc_flags "-fgnuc-version=4.2.1 -D__declspec=__declspec -D_UCRT -D__MSVCRT_VERSION__=0xE00 \
-D__STRICT_ANSI__ -D_GLIBCXX_ASSERTIONS")
set(CMAKE_C_FLAGS_INIT "${msvc_flags} -isystem ${mingw_root}/include")
set(CMAKE_CXX_FLAGS_INIT "${msvc_flags} -nostdinc++ -fno-exceptions -fno-rtti \
-isystem ${gcc_root}/include/c++ -isystem ${gcc_root}/include/c++/${ORVEL_TRIPLE} \
-isystem ${mingw_root}/include")
# No runtime library is named in the objects.
set(CMAKE_MSVC_RUNTIME_LIBRARY "")
# Only the libraries named in the build are linked.
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "")
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "")
set(link_flags "-fuse-ld=lld -nostdlib -Wno-unused-command-line-argument -Wl,/nodefaultlib \
-Wl,/alternatename:__chkstk=___chkstk_ms -Wl,/alternatename:__image_base__=__ImageBase")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${link_flags}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${link_flags}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${link_flags}")
set(CMAKE_FIND_ROOT_PATH ${mingw_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
