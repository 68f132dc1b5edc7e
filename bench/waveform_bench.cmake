kelvo_add_bench(waveform_bench SOURCES waveform_bench.cpp LIBS kelvo_core)
