# What runs on the host: the packaging programs, the emulated board and the tests.
option(VELORIN_TESTS "Build the tests, and everything for the host with sanitizers" OFF)

include(ExternalProject)
ExternalProject_Add(
  board
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR board
  CMAKE_ARGS --toolchain ${PROJECT_SOURCE_DIR}/cmake/mips-toolchain.cmake -DCMAKE_BUILD_TYPE=
             -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")

add_compile_options(-O2)
if(VELORIN_TESTS)
  set(SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all)
  add_compile_options(-g -O1 -D_GLIBCXX_ASSERTIONS ${SANITIZERS})
  add_link_options(${SANITIZERS})
endif()

add_library(host_io boot/packaging/host_io.cpp)

add_library(packaging boot/packaging/boot_file.cpp boot/packaging/compress.cpp
                      boot/packaging/host_decoder.cpp decoder/stream_header.cpp
                      decoder/decode_stream.cpp)
target_link_libraries(packaging host_io lzma)
foreach(program make_stream make_boot_file)
  add_executable(${program} boot/packaging/${program}.cpp)
  target_link_libraries(${program} packaging)
endforeach()

add_library(emulator emulator/board.cpp emulator/boot_loader.cpp)
target_link_libraries(emulator host_io unicorn)
add_executable(run_board emulator/run_board.cpp)
target_link_libraries(run_board emulator)

if(VELORIN_TESTS)
  enable_testing()
  add_subdirectory(tests)
endif()
