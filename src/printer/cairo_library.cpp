#include "printer/cairo_library.h"

#include <dlfcn.h>

namespace netmeridian {

namespace {

// Looks `name` up in `handle`; false leaves the loader's message for
// dlerror. `Function` is given, never deduced: the member must have the
// very type of the function it is filled with.
template <typename Function>
bool Resolve(void* handle, const char* name, Function& function) {
  ::dlerror();
  function = reinterpret_cast<Function>(::dlsym(handle, name));
  return function != nullptr;
}

}  // namespace

// The name looked up and the type that the member must have both come from
// one mention of the function that cairo.h declares.
#define NETMERIDIAN_RESOLVE_CAIRO(member, function) \
  Resolve<decltype(&function)>(handle, #function, library.member)

std::optional<CairoLibrary> LoadCairoLibrary(const char* fileName, std::string& failure) {
  const auto failed = [&](void* handle) -> std::optional<CairoLibrary> {
    const char* why = ::dlerror();
    failure = std::string("cannot load ") + fileName + ": " + (why != nullptr ? why : "unknown");
    if (handle != nullptr) ::dlclose(handle);
    return std::nullopt;
  };
  void* handle = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return failed(nullptr);
  CairoLibrary library;
  const bool resolved = NETMERIDIAN_RESOLVE_CAIRO(pdfSurfaceCreateForStream,
                                                  cairo_pdf_surface_create_for_stream) &&
                        NETMERIDIAN_RESOLVE_CAIRO(pdfSurfaceSetMetadata,
                                                  cairo_pdf_surface_set_metadata) &&
                        NETMERIDIAN_RESOLVE_CAIRO(surfaceFinish, cairo_surface_finish) &&
                        NETMERIDIAN_RESOLVE_CAIRO(surfaceStatus, cairo_surface_status) &&
                        NETMERIDIAN_RESOLVE_CAIRO(surfaceDestroy, cairo_surface_destroy) &&
                        NETMERIDIAN_RESOLVE_CAIRO(create, cairo_create) &&
                        NETMERIDIAN_RESOLVE_CAIRO(status, cairo_status) &&
                        NETMERIDIAN_RESOLVE_CAIRO(destroy, cairo_destroy) &&
                        NETMERIDIAN_RESOLVE_CAIRO(selectFontFace, cairo_select_font_face) &&
                        NETMERIDIAN_RESOLVE_CAIRO(setFontSize, cairo_set_font_size) &&
                        NETMERIDIAN_RESOLVE_CAIRO(setSourceRgb, cairo_set_source_rgb) &&
                        NETMERIDIAN_RESOLVE_CAIRO(getScaledFont, cairo_get_scaled_font) &&
                        NETMERIDIAN_RESOLVE_CAIRO(scaledFontTextToGlyphs,
                                                  cairo_scaled_font_text_to_glyphs) &&
                        NETMERIDIAN_RESOLVE_CAIRO(showTextGlyphs, cairo_show_text_glyphs) &&
                        NETMERIDIAN_RESOLVE_CAIRO(glyphFree, cairo_glyph_free) &&
                        NETMERIDIAN_RESOLVE_CAIRO(textClusterFree, cairo_text_cluster_free) &&
                        NETMERIDIAN_RESOLVE_CAIRO(showPage, cairo_show_page) &&
                        NETMERIDIAN_RESOLVE_CAIRO(statusToString, cairo_status_to_string);
  if (!resolved) return failed(handle);
  return library;
}

#undef NETMERIDIAN_RESOLVE_CAIRO

}  // namespace netmeridian
