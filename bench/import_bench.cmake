kelvo_add_bench(import_bench SOURCES import_bench.cpp LIBS kelvo_core)
