# Bare-metal 32-bit ARM. One set of flags serves the whole image: ARMv4T code calls and returns by
# BX, as firmware in Thumb state needs, and the final link keeps that BX from ARMv4 cores.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_CXX_COMPILER arm-none-eabi-g++)
set(CMAKE_ASM_COMPILER arm-none-eabi-gcc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Not by way of the cache, where an existing build folder would keep the flags that it began with.
foreach(language C CXX ASM)
    set(CMAKE_${language}_FLAGS "-marm -march=armv4t -fpic -fvisibility=hidden -ffreestanding")
endforeach()
