# The driver file as InitGraph reads it: the driver format's parser and the file loader
# behind InitGraph, fed any bytes.
kaleidrome_fuzzer(fuzz_driverfile FuzzDriverFile.cpp)
target_link_libraries(fuzz_driverfile PRIVATE kfr_bgi kfr_host kfr_testpc)
