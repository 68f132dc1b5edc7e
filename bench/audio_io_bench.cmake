kelvo_add_bench(audio_io_bench SOURCES audio_io_bench.cpp LIBS kelvo_core)
