# The saved-run reader (--replay, and the web page's replay links).
kaleidrome_fuzzer(fuzz_runfile FuzzRunFile.cpp)
target_link_libraries(fuzz_runfile PRIVATE kfr_saved_runs)
