// Colours of drawing entities and layers: "by layer", "by block", an AutoCAD colour index or RGB.
#pragma once

#include <QtGlobal>

namespace plat::cad {

/// An RGB value laid out 0x00RRGGBB (as Qt's QRgb without its alpha).
using Rgb = quint32;

constexpr Rgb makeRgb(int red, int green, int blue) {
    return (Rgb(red & 0xff) << 16) | (Rgb(green & 0xff) << 8) | Rgb(blue & 0xff);
}
constexpr int redOf(Rgb rgb) {
    return int(rgb >> 16) & 0xff;
}
constexpr int greenOf(Rgb rgb) {
    return int(rgb >> 8) & 0xff;
}
constexpr int blueOf(Rgb rgb) {
    return int(rgb) & 0xff;
}

/// The colour an entity or layer is drawn in, as DXF stores it: taken from the entity's layer, from
/// the block that inserts it, one of the 255 AutoCAD colour indices (ACI, group 62) or a true
/// colour (RGB, group 420). A default-constructed colour is "by layer".
/// \note thread safe (a value type)
class Color {
public:
    enum class Kind { ByLayer, ByBlock, Index, Rgb };

    Color() = default;
    static Color byLayer() { return Color(); }
    static Color byBlock() { return Color(Kind::ByBlock, 0); }
    /// ACI 1 to 255; other values give "by layer" (256 is "by layer", 0 "by block" in DXF).
    static Color fromIndex(int index);
    /// A true colour; components are clamped to 0..255.
    static Color fromRgb(int red, int green, int blue);
    /// A Windows colour value laid out 0x00BBGGRR (black 0, red 255, green 32768, blue 16711680).
    static Color fromWindowsColor(quint32 bgr);

    Kind kind() const { return mKind; }
    /// The colour index for Kind::Index, 256 for ByLayer, 0 for ByBlock, and the nearest index for
    /// Kind::Rgb (what DXF group 62 holds beside a true colour).
    int index() const;
    /// The colour's RGB value: the palette entry for an index, black for ByLayer and ByBlock (which
    /// a caller resolves through the layer first).
    Rgb rgb() const;

    bool operator==(const Color& other) const { return mKind == other.mKind && mValue == other.mValue; }
    bool operator!=(const Color& other) const { return !(*this == other); }

private:
    Color(Kind kind, quint32 value) : mKind(kind), mValue(value) {}

    Kind mKind = Kind::ByLayer;
    quint32 mValue = 0; // the index, or 0x00RRGGBB
};

/// The RGB value of AutoCAD colour index 1 to 255 (7 is white, shown black on a light background
/// by the view); black for other values.
/// \note thread safe
Rgb aciToRgb(int index);

/// The colour index 1 to 255 nearest to an RGB value (least squared distance); black and white
/// give 7, which CAD programs draw in the colour that contrasts with their background.
/// \note thread safe
int nearestAci(Rgb rgb);

} // namespace plat::cad
