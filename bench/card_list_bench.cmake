kelvo_add_bench(card_list_bench SOURCES card_list_bench.cpp LIBS kelvo_app)
