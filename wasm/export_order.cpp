// Linked first. wasm-ld lists exports in the order it first meets their symbols, so the
// declarations below, in the order the host expects, fix the export order (the build checks
// it). Referencing __wasm_call_ctors keeps wasm-ld from wrapping every export in a call to the
// global constructors; the module therefore must not have any (-Werror=global-constructors).

#include <cstdint>

extern "C" {
void __wasm_call_ctors();
std::uint32_t lf_alloc(std::uint32_t size);
std::uint32_t lf_compare(std::uint32_t a, std::uint32_t a_count, std::uint32_t b,
                         std::uint32_t b_count);
std::uint32_t lf_compare_out();
std::uint32_t lf_fingerprint(std::uint32_t samples, std::uint32_t count, std::uint32_t rate);
void lf_free(std::uint32_t address, std::uint32_t size);
std::uint32_t lf_iscc(std::uint32_t words, std::uint32_t count);
std::uint32_t lf_out_ptr();
std::uint32_t lf_str_ptr();

// Never called and dropped by the linker; it exists only for its references.
void lumoq_wasm_export_order() {
  __wasm_call_ctors();
  lf_alloc(0);
  lf_compare(0, 0, 0, 0);
  lf_compare_out();
  lf_fingerprint(0, 0, 0);
  lf_free(0, 0);
  lf_iscc(0, 0);
  lf_out_ptr();
  lf_str_ptr();
}
}
