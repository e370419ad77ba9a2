// fontconfig keeps pattern values behind encoded offsets that the leak checker cannot follow, so
// the caches of the text system's private font set (alive for the whole process, not growing
// with use) read as leaks. Only allocations made inside fontconfig are excused.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
