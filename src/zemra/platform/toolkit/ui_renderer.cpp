/*
 * Draws a tree of toolkit objects into an in-memory Cairo image that can be read by pixel or
 * written as PNG. Render brings the process-wide Fonts up to date, paints the background and lets
 * a Painter walk down from the top object, multiplying opacities and turning local coordinates
 * into pixels. Texture surfaces last for one render, while the fonts stay until ReleaseCaches.
 * Cairo keeps colours premultiplied by alpha, so textures are converted on the way in and Pixel
 * converts back on the way out.
 */
#include "zemra/platform/toolkit/ui_renderer.h"

#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/screen.h"
#include "zemra/platform/formats/md5.h"
#include "zemra/platform/toolkit/detail/draw_order.h"
#include "zemra/platform/toolkit/ui_button.h"
#include "zemra/platform/toolkit/ui_fonts.h"
#include "zemra/platform/toolkit/ui_graph.h"
#include "zemra/platform/toolkit/ui_image.h"
#include "zemra/platform/toolkit/ui_loader.h"
#include "zemra/platform/toolkit/ui_progress_bar.h"
#include "zemra/platform/toolkit/ui_root.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace zemra {
namespace {

namespace fs = std::filesystem;

cairo_surface_t *Surface(void *s) { return static_cast<cairo_surface_t *>(s); }

// One font set for the process: the system's fonts plus the dynamic fonts registered so far,
// whose bytes are written once to a private folder (fontconfig reads fonts from files only).
struct Fonts {
    FcConfig *config = nullptr;
    PangoFontMap *map = nullptr;
    fs::path folder;
    std::set<std::string> loaded; // MD5 of the font bytes

    // Builds the font set on first use and again after a Release, which leaves `map` null. `fonts`
    // is constructed before the exit handler is registered, so the handler runs before its
    // destructor.
    static Fonts &Get() {
        static Fonts fonts;
        static const bool atExit = (std::atexit([] { UIRenderer::ReleaseCaches(); }), true);
        (void)atExit;
        if (!fonts.map) {
            fonts.config = FcInitLoadConfigAndFonts();
            // The FreeType type is requested because the PANGO_FC_FONT_MAP casts need a font map
            // based on fontconfig.
            fonts.map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
            pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fonts.map), fonts.config);
        }
        return fonts;
    }

    void AddRegistered() {
        bool added = false;
        for (const auto &font : UIFonts::Registered()) {
            const std::string &bytes = font->NativeFont()->Bytes();
            std::string hash = Md5::Hex(bytes);
            if (loaded.count(hash)) continue;
            // Noted before the attempt, so a font that fontconfig refuses is warned about once and
            // not at every render.
            loaded.insert(hash);
            if (folder.empty()) {
                // The process id keeps the folders of programs running side by side apart.
                folder = fs::temp_directory_path() / ("zemra-fonts-" + std::to_string(getpid()));
                fs::create_directories(folder);
            }
            fs::path file = folder / (hash + ".font");
            std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8 *>(file.c_str()))) {
                LogConsole::Warning("UI font '" + font->Name() + "' could not be loaded for drawing");
                continue;
            }
            added = true;
        }
        // Pango caches what it found in the configuration and must be told that fonts were added;
        // without new fonts its caches are kept.
        if (added) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
    }

    // Clearing `loaded` makes the next AddRegistered write the fonts again and add them to the new
    // configuration. The error code overload keeps a failed removal from throwing, which matters
    // in an exit handler.
    void Release() {
        if (map) g_object_unref(map);
        if (config) FcConfigDestroy(config);
        map = nullptr;
        config = nullptr;
        loaded.clear();
        if (!folder.empty()) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
            folder.clear();
        }
    }
};

// Borrows the Cairo and Pango contexts but owns the texture surfaces. A texture that cannot be
// drawn is stored as null, so it is reported once per render; cairo_surface_destroy accepts null.
struct Painter {
    cairo_t *cr;
    PangoContext *pango;
    float scale;
    std::map<const Texture2D *, cairo_surface_t *> textures;

    ~Painter() {
        for (auto &[texture, surface] : textures) cairo_surface_destroy(surface);
    }

    void Fill(Rect r, Color c, float alpha) {
        if (c.a * alpha <= 0 || r.width <= 0 || r.height <= 0) return;
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        cairo_fill(cr);
    }

    void Outline(Rect r, float line, Color c, float alpha) {
        if (line <= 0 || c.a * alpha <= 0) return;
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha);
        cairo_set_line_width(cr, line);
        cairo_rectangle(cr, r.x + line / 2, r.y + line / 2, r.width - line, r.height - line);
        cairo_stroke(cr);
    }

    cairo_surface_t *TextureSurface(const Texture2D &texture) {
        auto it = textures.find(&texture);
        if (it != textures.end()) return it->second;
        cairo_surface_t *s = nullptr;
        std::string error;
        if (auto pixels = texture.Pixels(&error)) {
            const int w = texture.Width(), h = texture.Height();
            s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            unsigned char *data = cairo_image_surface_get_data(s);
            const int stride = cairo_image_surface_get_stride(s);
            for (int y = 0; y < h; ++y) {
                // Rows are located by Cairo's stride, which may exceed w * 4, while the source
                // pixels are packed without gaps.
                auto *row = reinterpret_cast<uint32_t *>(data + y * stride);
                for (int x = 0; x < w; ++x) {
                    const uint8_t *p = &(*pixels)[(static_cast<size_t>(y) * w + x) * 4];
                    uint32_t a = p[3];
                    // ARGB32 wants colours premultiplied: red 200 at alpha 128 is stored as 200 *
                    // 128 / 255 = 100.
                    uint32_t r = p[0] * a / 255, g = p[1] * a / 255, b = p[2] * a / 255;
                    row[x] = a << 24 | r << 16 | g << 8 | b;
                }
            }
            // Cairo has to be told that the pixels were written behind its back.
            cairo_surface_mark_dirty(s);
        } else {
            LogConsole::Warning("UIRenderer: texture " + texture.Name() + " cannot be drawn: " + error);
        }
        textures.emplace(&texture, s);
        return s;
    }

    void Image(Rect r, const UITexture *texture, float alpha) {
        if (!texture || !texture->NativeTexture() || texture->Width() <= 0 || texture->Height() <= 0 ||
            r.width <= 0 || r.height <= 0)
            return;
        cairo_surface_t *s = TextureSurface(*texture->NativeTexture());
        if (!s) return;
        // The save and restore pair keeps the move and the stretch from affecting later drawing. A
        // texture 64 wide in a rectangle 128 wide is scaled by 2.
        cairo_save(cr);
        cairo_translate(cr, r.x, r.y);
        cairo_scale(cr, r.width / texture->Width(), r.height / texture->Height());
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    }

    void Text(Rect r, const UIText &t, float alpha) {
        const std::string &text = t.ShownText();
        Color c = t.TextColor();
        if (text.empty() || c.a * alpha <= 0) return;
        PangoLayout *layout = pango_layout_new(pango);
        PangoFontDescription *font = pango_font_description_new();
        pango_font_description_set_family(font, UIFonts::Resolve(t.Font()).c_str());
        // The rectangle is already in pixels, so the font size has to be scaled here to match it.
        pango_font_description_set_absolute_size(font, t.FontSize() * scale * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
        const bool wrap = !t.SingleLine() && r.width > 0;
        if (wrap) {
            // Pango takes an int of 1/1024 pixels; wider boxes than any screen wrap as the widest.
            pango_layout_set_width(layout, static_cast<int>(std::min(r.width, 1e6f) * PANGO_SCALE));
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
            pango_layout_set_alignment(layout, t.Align() == UIAlign::Center  ? PANGO_ALIGN_CENTER
                                               : t.Align() == UIAlign::Right ? PANGO_ALIGN_RIGHT
                                                                             : PANGO_ALIGN_LEFT);
        }
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout, &w, &h);
        static const float share[] = {0, 0.5f, 1};
        // A wrapped layout has a width and Pango aligns its lines inside it; otherwise the single
        // offset here does the aligning. `share` is indexed by the enum values, so the order Left,
        // Center, Right and Top, Middle, Bottom must hold. Text 20 high centred in a box of 40
        // moves down by 10; text taller than its box gets a negative offset and spills over both
        // edges.
        float dx = wrap ? 0 : (r.width - static_cast<float>(w)) * share[static_cast<int>(t.Align())];
        float dy = (r.height - static_cast<float>(h)) * share[static_cast<int>(t.VerticalAlign())];
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha);
        cairo_move_to(cr, r.x + dx, r.y + dy);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    }

    // `origin`: the parent's top-left corner in pixels.
    void Draw(const UIObject &o, Vec2 origin, float alpha) {
        if (!o.IsShown()) return;
        // Opacity multiplies down the tree: a child at 0.5 in a parent at 0.5 is drawn at 0.25.
        // Each object is blended separately, so overlapping siblings show through one another.
        alpha *= o.Alpha();
        Rect local = o.LocalRect();
        Rect r{origin.x + local.x * scale, origin.y + local.y * scale, local.width * scale, local.height * scale};
        // Buttons must be tested before texts, because a button is a UIText as well and would
        // otherwise lose its face.
        if (auto *button = dynamic_cast<const UIButton *>(&o)) {
            if (auto face = button->Face()) {
                Fill(r, *face, alpha);
                Outline(r, std::max(1.0f, scale), {face->r * 0.6f, face->g * 0.6f, face->b * 0.6f, face->a}, alpha);
            }
            Text(r, *button, alpha);
        } else if (auto *text = dynamic_cast<const UIText *>(&o)) {
            Text(r, *text, alpha);
        } else if (auto *graph = dynamic_cast<const UIGraph *>(&o)) {
            if (graph->HasShape()) {
                Fill(r, graph->GetColor(), alpha);
                Outline(r, graph->LineSize() * scale, graph->LineColor(), alpha);
            }
        } else if (auto *bar = dynamic_cast<const UIProgressBar *>(&o)) {
            if (auto track = bar->Track()) Fill(r, *track, alpha);
            Fill({r.x, r.y, r.width * static_cast<float>(bar->Ratio()), r.height}, bar->BarColor(), alpha);
        } else if (auto *image = dynamic_cast<const UIImage *>(&o)) {
            Image(r, image->Texture().get(), alpha * image->Tint().a);
        } else if (auto *loader = dynamic_cast<const UILoader *>(&o)) {
            Image(r, loader->Texture().get(), alpha);
        } else if (auto *c = dynamic_cast<const UIComponent *>(&o)) {
            if (auto fill = c->Fill()) Fill(r, *fill, alpha);
            std::vector<UIObject *> order;
            detail::DrawOrder(*c, order);
            // Children are placed from this component's corner and drawn after its fill. No clip
            // is set, so they may reach beyond its rectangle.
            for (const UIObject *child : order) Draw(*child, {r.x, r.y}, alpha);
        }
    }
};

} // namespace

UIRenderedImage::UIRenderedImage(UIRenderedImage &&other) noexcept : _surface(other._surface) { other._surface = nullptr; }

UIRenderedImage &UIRenderedImage::operator=(UIRenderedImage &&other) noexcept {
    // The old surface moves to `other`, whose destructor frees it.
    std::swap(_surface, other._surface);
    return *this;
}

UIRenderedImage::~UIRenderedImage() {
    if (_surface) cairo_surface_destroy(Surface(_surface));
}

int UIRenderedImage::Width() const { return cairo_image_surface_get_width(Surface(_surface)); }
int UIRenderedImage::Height() const { return cairo_image_surface_get_height(Surface(_surface)); }

Color32 UIRenderedImage::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        throw ZemraException("UIRenderedImage: pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside");
    // Pending drawing must reach memory before the pixels are read directly.
    cairo_surface_flush(Surface(_surface));
    const unsigned char *data = cairo_image_surface_get_data(Surface(_surface));
    uint32_t p = *reinterpret_cast<const uint32_t *>(data + y * cairo_image_surface_get_stride(Surface(_surface)) + x * 4);
    uint32_t a = p >> 24;
    // Undoes the premultiplication with rounding; a fully transparent pixel gives 0 and avoids the
    // division by zero. The earlier 100 at alpha 128 becomes (25500 + 64) / 128 = 199, so a value
    // may come back slightly off.
    auto straight = [a](uint32_t v) { return static_cast<uint8_t>(a ? (v * 255 + a / 2) / a : 0); };
    return {straight(p >> 16 & 0xff), straight(p >> 8 & 0xff), straight(p & 0xff), static_cast<uint8_t>(a)};
}

std::string UIRenderedImage::EncodePng() const {
    std::string out;
    // The lambda captures nothing, so it converts to the plain function pointer Cairo expects; the
    // string arrives through `closure`.
    auto write = [](void *closure, const unsigned char *data, unsigned int length) {
        static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    cairo_status_t status = cairo_surface_write_to_png_stream(Surface(_surface), write, &out);
    if (status != CAIRO_STATUS_SUCCESS)
        throw ZemraException(std::string("UIRenderedImage: PNG encoding failed: ") + cairo_status_to_string(status));
    return out;
}

// Writes to a neighbouring ".tmp" file and renames it over the target, so a half-written PNG never
// stands under the final name. The inner block closes the stream before the rename.
void UIRenderedImage::SavePng(const std::string &path) const {
    std::string png = EncodePng();
    fs::path target(path), temp = target;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(png.data(), static_cast<std::streamsize>(png.size()));
        if (!out.flush()) throw ZemraException("UIRenderedImage: cannot write " + temp.string());
    }
    std::error_code error;
    fs::rename(temp, target, error);
    if (error) {
        fs::remove(temp, error);
        throw ZemraException("UIRenderedImage: cannot write " + path);
    }
}

UIRenderedImage UIRenderer::RenderScreen(Color background) {
    UIRoot *root = UIRoot::Inst();
    return Render(*root, Screen::Width(), Screen::Height(), root->ContentScaleFactor(), background);
}

UIRenderedImage UIRenderer::Render(const UIObject &top, int width, int height, float scale, Color background) {
    if (width <= 0 || height <= 0)
        throw ZemraException("UIRenderer: the image size must be positive (" + std::to_string(width) + " x " +
                             std::to_string(height) + ")");
    // The negated comparison refuses NaN as well.
    if (!(scale > 0)) throw ZemraException("UIRenderer: the scale must be positive");
    Fonts &fonts = Fonts::Get();
    fonts.AddRegistered();
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Takes ownership at once, so the throws below still free the surface. Cairo reports a failed
    // creation through the surface's status and not by a null pointer.
    UIRenderedImage image(surface);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        throw ZemraException("UIRenderer: cannot make an image of " + std::to_string(width) + " x " +
                             std::to_string(height) + ": " + cairo_status_to_string(cairo_surface_status(surface)));
    cairo_t *cr = cairo_create(surface);
    cairo_set_source_rgba(cr, background.r, background.g, background.b, background.a);
    cairo_paint(cr);
    PangoContext *pango = pango_font_map_create_context(fonts.map);
    pango_cairo_update_context(cr, pango);
    {
        Painter painter{cr, pango, scale, {}};
        Vec2 origin;
        // Draw adds the object's local position to its parent's corner, so an object inside a tree
        // lands on the pixels it has in the whole picture. The opacity of its parents is not
        // applied, as drawing starts at 1.
        if (const UIComponent *parent = top.Parent()) {
            Rect r = parent->GlobalRect();
            origin = {r.x * scale, r.y * scale};
        }
        painter.Draw(top, origin, 1);
    }
    g_object_unref(pango);
    cairo_destroy(cr);
    return image;
}

// Cairo permits the static reset only while none of its objects are in use, so every
// UIRenderedImage must be gone by then.
void UIRenderer::ReleaseCaches() {
    Fonts::Get().Release();
    // FcFini is not called: it aborts while pango still caches fonts of the configuration, and
    // pango offers no way to empty that cache.
    cairo_debug_reset_static_data();
}

} // namespace zemra
