// The few C++ run-time functions that the Visual C++ runtime library would give a DLL
// built with the libstdc++ headers: the allocation operators over the C heap, the
// functions that the headers call to report a failure (no exceptions here: the process
// ends, as an uncaught exception would end it), and the instantiations that the headers
// leave to libstdc++ itself.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

// The headers declare these instantiated in libstdc++, which is not linked: an optimised
// build inlines every member, an unoptimised (Debug) one calls them.
template class std::allocator<char>;
template class std::allocator<wchar_t>;

extern "C" int _fltused = 0;

namespace {
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fatal: %s\n", what);
  std::abort();
}

void* Allocate(std::size_t size) {
  if (void* block = std::malloc(size ? size : 1)) return block;
  Fail("out of memory");
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace std {
void __glibcxx_assert_fail(const char* file, int line, const char* function,
                           const char* condition) noexcept {
  std::fprintf(stderr, "%s:%d: %s: assertion failed: %s\n", file, line, function, condition);
  std::abort();
}
void __throw_bad_alloc() { Fail("out of memory"); }
void __throw_bad_array_new_length() { Fail("bad array length"); }
void __throw_bad_function_call() { Fail("empty function called"); }
void __throw_length_error(const char* what) { Fail(what); }
void __throw_logic_error(const char* what) { Fail(what); }
void __throw_out_of_range(const char* what) { Fail(what); }
void __throw_out_of_range_fmt(const char* what, ...) { Fail(what); }
void __throw_invalid_argument(const char* what) { Fail(what); }
}  // namespace std
