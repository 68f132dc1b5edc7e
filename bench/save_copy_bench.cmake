kelvo_add_bench(save_copy_bench SOURCES save_copy_bench.cpp LIBS kelvo_core)
