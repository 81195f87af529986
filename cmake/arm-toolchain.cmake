# Bare-metal 32-bit ARM. One set of flags serves the whole image: ARMv4 code runs on every core.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_CXX_COMPILER arm-none-eabi-g++)
set(CMAKE_ASM_COMPILER arm-none-eabi-gcc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

foreach(language C CXX ASM)
    set(CMAKE_${language}_FLAGS_INIT "-marm -march=armv4 -fpic -fvisibility=hidden -ffreestanding")
endforeach()
