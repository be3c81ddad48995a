# Debian's cross compiler, turned from Linux programs to bare big-endian MIPS32 release 2.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR mips)
set(CMAKE_CXX_COMPILER mips-linux-gnu-g++)
set(CMAKE_ASM_COMPILER mips-linux-gnu-g++)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Set outright, so that flags in the environment cannot change the image.
set(CMAKE_ASM_FLAGS "-EB -march=mips32r2 -mabi=32 -msoft-float -mno-abicalls -fno-pic -G0")
set(CMAKE_CXX_FLAGS "${CMAKE_ASM_FLAGS} -mtune=24kc -ffreestanding -fno-exceptions -fno-rtti \
-fno-asynchronous-unwind-tables -fno-stack-protector -fno-tree-loop-distribute-patterns")
set(CMAKE_EXE_LINKER_FLAGS "-nostdlib -static -Wl,--build-id=none")
