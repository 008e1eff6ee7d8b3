# Cross build for a Cortex-M3 microcontroller with the Arm GNU toolchain and
# newlib of Debian and Ubuntu (packages gcc-arm-none-eabi,
# libnewlib-arm-none-eabi, libstdc++-arm-none-eabi-newlib):
#
#   cmake -S . -B build-firmware -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/arm-none-eabi.cmake
#   cmake --build build-firmware
#
# The board is the MPS2 with the AN385 image (board/mps2-an385/), which QEMU
# emulates as machine mps2-an385; docs/firmware.md tells how to run the
# programs. No exceptions and no run-time type information on the board;
# every function and variable in a section of its own, so the link keeps
# only what is used. (-Wno-psabi: the notes that GCC 7.1 changed how some
# arguments are passed concern code built by older compilers, and there is none.)
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(DOORLOCK_BOARD mps2-an385 CACHE STRING "The board in board/ that the programs are built for")

find_program(DOORLOCK_ARM_CXX NAMES arm-none-eabi-g++ REQUIRED)
find_program(DOORLOCK_ARM_CC NAMES arm-none-eabi-gcc)
set(CMAKE_CXX_COMPILER ${DOORLOCK_ARM_CXX})
if(DOORLOCK_ARM_CC)
  set(CMAKE_C_COMPILER ${DOORLOCK_ARM_CC})
endif()
# A test program cannot be linked without the board's start-up; CMake's checks compile only.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_CXX_FLAGS_INIT "-mcpu=cortex-m3 -mthumb -fno-exceptions -fno-rtti -ffunction-sections -fdata-sections -Wno-psabi")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-mcpu=cortex-m3 -mthumb -Wl,--gc-sections")
set(CMAKE_EXECUTABLE_SUFFIX_CXX .elf)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
