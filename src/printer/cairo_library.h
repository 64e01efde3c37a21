#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include <optional>
#include <string>

namespace netmeridian {

// The cairo functions that the PDF printer uses, looked up in the shared
// library at run time. The program is not linked with cairo: cairo and what
// it pulls in (pixman, fontconfig, freetype, png, the X libraries) would
// double the start-up time and the memory of every run, and only a run
// that prints a PDF needs them. The types come from cairo's own headers,
// so a pointer cannot disagree with the function it stands for.
struct CairoLibrary {
  static constexpr const char* kFileName = "libcairo.so.2";

  decltype(&cairo_pdf_surface_create_for_stream) pdfSurfaceCreateForStream = nullptr;
  decltype(&cairo_pdf_surface_set_metadata) pdfSurfaceSetMetadata = nullptr;
  decltype(&cairo_surface_finish) surfaceFinish = nullptr;
  decltype(&cairo_surface_status) surfaceStatus = nullptr;
  decltype(&cairo_surface_destroy) surfaceDestroy = nullptr;
  decltype(&cairo_create) create = nullptr;
  decltype(&cairo_status) status = nullptr;
  decltype(&cairo_destroy) destroy = nullptr;
  decltype(&cairo_select_font_face) selectFontFace = nullptr;
  decltype(&cairo_set_font_size) setFontSize = nullptr;
  decltype(&cairo_set_source_rgb) setSourceRgb = nullptr;
  decltype(&cairo_get_scaled_font) getScaledFont = nullptr;
  decltype(&cairo_scaled_font_text_to_glyphs) scaledFontTextToGlyphs = nullptr;
  decltype(&cairo_show_text_glyphs) showTextGlyphs = nullptr;
  decltype(&cairo_glyph_free) glyphFree = nullptr;
  decltype(&cairo_text_cluster_free) textClusterFree = nullptr;
  decltype(&cairo_show_page) showPage = nullptr;
  decltype(&cairo_status_to_string) statusToString = nullptr;
};

// Loads the shared library `fileName` (RTLD_NOW | RTLD_LOCAL) and looks up
// every function of CairoLibrary in it. On failure: nothing, and `failure`
// is "cannot load <fileName>: " and the dynamic loader's own words. A
// library that loaded stays loaded for the rest of the process: fontconfig
// keeps its font data until the process ends, and a leak checker can only
// name the library that allocated it while it is still mapped.
std::optional<CairoLibrary> LoadCairoLibrary(const char* fileName, std::string& failure);

}  // namespace netmeridian
