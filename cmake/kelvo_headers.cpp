// Holds the precompiled headers that kelvo_core, its tests and benchmarks share; compiles to nothing.
