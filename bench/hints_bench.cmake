kelvo_add_bench(hints_bench SOURCES hints_bench.cpp LIBS kelvo_app)
