#include "imagefiles/colour_profile.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "engine/parallel_rows.h"

namespace mondoray {

namespace {

struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct TransformDeleter {
  void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;
using Transform = std::unique_ptr<void, TransformDeleter>;

// Little CMS reports through a process-wide handler; the text of the last error on this thread
// becomes the cause a warning names.
thread_local std::string lastError;

void OnLcmsError(cmsContext, cmsUInt32Number, const char* text) { lastError = text ? text : ""; }

void InstallErrorHandler() {
  static std::once_flag once;
  std::call_once(once, [] { cmsSetLogErrorHandler(OnLcmsError); });
}

std::string Cause(const char* fallback) {
  return lastError.empty() ? std::string(fallback) : lastError;
}

Profile SrgbProfile() { return Profile(cmsCreate_sRGBProfile()); }

// sRGB's curve on a grey profile: the grey counterpart of the working space.
Profile SrgbGreyProfile() {
  cmsFloat64Number parameters[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, parameters);
  Profile profile(cmsCreateGrayProfile(cmsD50_xyY(), curve));
  cmsFreeToneCurve(curve);
  return profile;
}

// Colours a profile must leave within one level of where they are to count as sRGB: every grey
// level and a 9-step cube. A profile moving no value further is sRGB within the 8-bit steps.
const std::vector<uint8_t>& TestColours() {
  static const std::vector<uint8_t> colours = [] {
    std::vector<uint8_t> c;
    for (int v = 0; v < 256; ++v) c.insert(c.end(), {uint8_t(v), uint8_t(v), uint8_t(v)});
    constexpr int steps[] = {0, 32, 64, 96, 128, 160, 192, 224, 255};
    for (int r : steps)
      for (int g : steps)
        for (int b : steps) c.insert(c.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
    return c;
  }();
  return colours;
}

bool BehavesAsSrgb(cmsHPROFILE input) {
  Profile srgb = SrgbProfile();
  Transform probe(cmsCreateTransform(input, TYPE_RGB_8, srgb.get(), TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC,
                                     cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE));
  if (!probe) return false;
  const std::vector<uint8_t>& in = TestColours();
  std::vector<uint8_t> out(in.size());
  cmsDoTransform(probe.get(), in.data(), out.data(), static_cast<cmsUInt32Number>(in.size() / 3));
  for (size_t i = 0; i < in.size(); ++i)
    if (std::abs(int(in[i]) - int(out[i])) > 1) return false;
  return true;
}

// The opened profile, or the reason it cannot be used for a picture of the colour space wanted.
Profile OpenProfile(std::span<const uint8_t> icc, bool grey, std::string& problem) {
  InstallErrorHandler();
  lastError.clear();
  Profile profile(cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size())));
  if (!profile) {
    problem = "it is damaged (" + Cause("not an ICC profile") + ")";
    return nullptr;
  }
  const cmsColorSpaceSignature space = cmsGetColorSpace(profile.get());
  // A grey picture may come with an RGB profile (its greys are R = G = B); an RGB picture
  // needs an RGB one.
  if (space != cmsSigRgbData && !(grey && space == cmsSigGrayData)) {
    problem = std::string("it describes ") +
              (space == cmsSigCmykData   ? "CMYK"
               : space == cmsSigGrayData ? "grey"
                                         : "another colour space") +
              (grey ? ", the picture is grey" : ", the picture is RGB");
    return nullptr;
  }
  return profile;
}

// exact: every pixel through the whole pipeline; Little CMS's optimised tables lose a few per
// cent in the highlights of steep curves such as PQ's.
Transform MakeTransform(cmsHPROFILE input, cmsUInt32Number inFormat, cmsHPROFILE output, cmsUInt32Number outFormat,
                        std::string& problem, bool exact = false) {
  lastError.clear();
  Transform transform(cmsCreateTransform(input, inFormat, output, outFormat, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_NOCACHE |
                                             (exact ? cmsFLAGS_NOOPTIMIZE : 0)));
  if (!transform) problem = "it cannot be converted (" + Cause("no transform") + ")";
  return transform;
}

void AddWarning(FileInfo& params, const std::string& problem) {
  const std::string text = "the embedded colour profile is not used: " + problem + "; the picture is read as sRGB";
  params.loadWarning = params.loadWarning.empty() ? text : params.loadWarning + "; " + text;
}

// Rows of the picture through transform in place, on the worker threads.
void TransformRows(Bitmap& bitmap, cmsHTRANSFORM transform) {
  const int width = bitmap.Width();
  ParallelRows(0, bitmap.Height(), width, [&](int y) {
    uint8_t* row = bitmap.GetScanLine(y);
    cmsDoTransform(transform, row, row, static_cast<cmsUInt32Number>(width));
  }, [](int) {});
}

// The common case of a photo's profile, curves and a matrix (Adobe RGB, Display P3, most
// cameras'), into sRGB without Little CMS's per-pixel formatters: each level's share of each
// output channel in linear light (its curve, then the matrix between the two profiles'
// colorants) summed in fixed point, and back through sRGB's curve by a table fine enough to agree
// with Little CMS's own 8-bit result within a level. Prepare fails for other profiles.
class MatrixShaperToSrgb : public SrgbRowConverter {
 public:
  bool Prepare(cmsHPROFILE input) {
    if (!cmsIsMatrixShaper(input) || cmsGetColorSpace(input) != cmsSigRgbData) return false;
    Profile srgb = SrgbProfile();
    double in[3][3], out[3][3], inverse[3][3];
    if (!Colorants(input, in) || !Colorants(srgb.get(), out) || !Invert(out, inverse)) return false;
    const cmsTagSignature curves[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    for (int c = 0; c < 3; ++c) {
      const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(input, curves[c]));
      // A black above zero asks for black-point compensation: Little CMS does that.
      if (!curve || cmsEvalToneCurveFloat(curve, 0) > 1e-6f) return false;
      double matrix[3];
      for (int r = 0; r < 3; ++r) {
        matrix[r] = 0;
        for (int k = 0; k < 3; ++k) matrix[r] += inverse[r][k] * in[k][c];
      }
      for (int v = 0; v < 256; ++v) {
        const double linear = cmsEvalToneCurveFloat(curve, static_cast<float>(v) / 255);
        for (int r = 0; r < 3; ++r) share_[r][c][v] = static_cast<int32_t>(std::lround(matrix[r] * linear * kOne));
      }
    }
    for (int i = 0; i <= kOne; ++i) {
      const double linear = static_cast<double>(i) / kOne;
      const double encoded = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
      encode_[i] = static_cast<uint8_t>(std::clamp(std::lround(encoded * 255), 0L, 255L));
    }
    return true;
  }

  void Row(uint8_t* row, int width) const override {
    // Locals, and every sum before the first store: the stores may alias the tables.
    const int32_t *rr = share_[0][0], *rg = share_[0][1], *rb = share_[0][2];
    const int32_t *gr = share_[1][0], *gg = share_[1][1], *gb = share_[1][2];
    const int32_t *br = share_[2][0], *bg = share_[2][1], *bb = share_[2][2];
    const uint8_t* encode = encode_;
    for (int x = 0; x < width; ++x, row += 3) {
      const int b = row[0], g = row[1], r = row[2];
      const int32_t red = std::clamp(rr[r] + rg[g] + rb[b], 0, kOne);
      const int32_t green = std::clamp(gr[r] + gg[g] + gb[b], 0, kOne);
      const int32_t blue = std::clamp(br[r] + bg[g] + bb[b], 0, kOne);
      row[0] = encode[blue];
      row[1] = encode[green];
      row[2] = encode[red];
    }
  }

  // Whether every test colour stays within a level of where it is.
  bool BehavesAsSrgb() const {
    std::vector<uint8_t> colours = TestColours();
    Row(colours.data(), static_cast<int>(colours.size() / 3));
    const std::vector<uint8_t>& original = TestColours();
    for (size_t i = 0; i < colours.size(); ++i)
      if (std::abs(int(colours[i]) - int(original[i])) > 1) return false;
    return true;
  }

 private:
  static constexpr int kOne = 65535;  // linear 1.0 in the sums

  // The red, green and blue colorants as the columns of a matrix from linear RGB to XYZ (D50).
  static bool Colorants(cmsHPROFILE profile, double m[3][3]) {
    const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    for (int c = 0; c < 3; ++c) {
      const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tags[c]));
      if (!xyz) return false;
      m[0][c] = xyz->X;
      m[1][c] = xyz->Y;
      m[2][c] = xyz->Z;
    }
    return true;
  }

  static bool Invert(const double m[3][3], double inverse[3][3]) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (std::abs(det) < 1e-12) return false;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
        inverse[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
      }
    return true;
  }

  int32_t share_[3][3][256];  // [output channel][input channel][level]
  uint8_t encode_[kOne + 1];
};

// A grey picture's levels mapped through a table made by the transform; an RGB transform takes
// the grey R = G = B and gives back its green.
template <typename Sample>
void MapGreyLevels(Bitmap& bitmap, cmsHTRANSFORM transform, bool rgbTransform) {
  constexpr size_t levels = size_t{1} << (8 * sizeof(Sample));
  std::vector<Sample> in(levels * (rgbTransform ? 3 : 1)), out(in.size());
  for (size_t v = 0; v < levels; ++v)
    for (size_t c = 0; c < (rgbTransform ? 3u : 1u); ++c) in[v * (rgbTransform ? 3 : 1) + c] = static_cast<Sample>(v);
  cmsDoTransform(transform, in.data(), out.data(), static_cast<cmsUInt32Number>(levels));
  std::vector<Sample> table(levels);
  for (size_t v = 0; v < levels; ++v) table[v] = out[v * (rgbTransform ? 3 : 1) + (rgbTransform ? 1 : 0)];
  const int width = bitmap.Width();
  for (int y = 0; y < bitmap.Height(); ++y) {
    auto* row = reinterpret_cast<Sample*>(bitmap.GetScanLine(y));
    for (int x = 0; x < width; ++x) row[x] = table[row[x]];
  }
}

// PQ and HLG as curves from signal to linear light with SDR white at 1 and everything brighter
// clipped there: the plain clip the working space can hold.
cmsToneCurve* HdrCurve(int transfer) {
  constexpr int entries = 4096;
  std::vector<cmsFloat32Number> values(entries);
  for (int i = 0; i < entries; ++i) {
    const double e = static_cast<double>(i) / (entries - 1);
    double linear;
    if (transfer == 16) {
      constexpr double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128, c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32,
                       c3 = 2392.0 / 4096 * 32;
      const double p = std::pow(e, 1 / m2);
      const double nits = 10000 * std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1 / m1);
      linear = nits / 203;  // the reference white of HDR to SDR mapping
    } else {
      const double a = 0.17883277, b = 1 - 4 * a, c = 0.5 - a * std::log(4 * a);
      const double scene = e <= 0.5 ? e * e / 3 : (std::exp((e - c) / a) + b) / 12;
      linear = scene / ((std::exp((0.75 - c) / a) + b) / 12);  // signal 0.75 is reference white
    }
    values[i] = static_cast<cmsFloat32Number>(std::min(linear, 1.0));
  }
  return cmsBuildTabulatedToneCurveFloat(nullptr, entries, values.data());
}

}  // namespace

std::unique_ptr<SrgbRowConverter> SrgbRowConverter::For(std::span<const uint8_t> icc) {
  std::string problem;
  Profile input = OpenProfile(icc, false, problem);
  if (!input) return nullptr;
  auto converter = std::make_unique<MatrixShaperToSrgb>();
  if (!converter->Prepare(input.get()) || converter->BehavesAsSrgb()) return nullptr;
  return converter;
}

void ConvertToSrgb(Bitmap& bitmap, FileInfo& params) {
  if (params.iccProfile.empty() || params.iccConverted || bitmap.IsEmpty()) return;
  const PixelFormat format = bitmap.Format();
  const bool grey = format == PixelFormat::Grey8 || format == PixelFormat::Grey16;
  if (!grey && format != PixelFormat::Rgb24 && format != PixelFormat::Rgb48 && format != PixelFormat::Palette8) return;  // e.g. 1-bit: nothing to manage
  std::string problem;
  Profile input = OpenProfile(params.iccProfile, grey, problem);
  if (!input) return AddWarning(params, problem);
  const bool greyProfile = cmsGetColorSpace(input.get()) == cmsSigGrayData;
  if (format == PixelFormat::Rgb24 && !greyProfile) {
    auto fast = std::make_unique<MatrixShaperToSrgb>();
    if (fast->Prepare(input.get())) {
      if (fast->BehavesAsSrgb()) return;
      const int width = bitmap.Width();
      ParallelRows(0, bitmap.Height(), width, [&](int y) { fast->Row(bitmap.GetScanLine(y), width); }, [](int) {});
      params.iccConverted = true;
      return;
    }
  }
  if (!greyProfile && BehavesAsSrgb(input.get())) return;

  Profile output = greyProfile ? SrgbGreyProfile() : SrgbProfile();
  cmsUInt32Number layout;
  if (greyProfile)
    layout = format == PixelFormat::Grey16 ? TYPE_GRAY_16 : TYPE_GRAY_8;
  else
    layout = format == PixelFormat::Rgb48 || format == PixelFormat::Grey16 ? TYPE_RGB_16 : format == PixelFormat::Palette8 ? TYPE_RGB_8 : TYPE_BGR_8;
  Transform transform = MakeTransform(input.get(), layout, output.get(), layout, problem);
  if (!transform) return AddWarning(params, problem);

  switch (format) {
    case PixelFormat::Grey8: MapGreyLevels<uint8_t>(bitmap, transform.get(), !greyProfile); break;
    case PixelFormat::Grey16: MapGreyLevels<uint16_t>(bitmap, transform.get(), !greyProfile); break;
    case PixelFormat::Palette8:
      for (int i = 0; i < 256; ++i) {
        const Rgb c = bitmap.GetPalette(i);
        uint8_t rgb[3] = {c.r, c.g, c.b};
        cmsDoTransform(transform.get(), rgb, rgb, 1);
        bitmap.SetPalette(i, Rgb{rgb[2], rgb[1], rgb[0]});
      }
      break;
    default: TransformRows(bitmap, transform.get()); break;
  }
  params.iccConverted = true;
}

bool ConvertRgb16ToSrgb(std::span<const uint8_t> icc, uint16_t* samples, int width, int height, size_t stride,
                        std::string& problem) {
  Profile input = OpenProfile(icc, false, problem);
  if (!input) return false;
  if (BehavesAsSrgb(input.get())) return true;
  Profile output = SrgbProfile();
  // Deep pictures are where HDR curves come from.
  Transform transform = MakeTransform(input.get(), TYPE_RGB_16, output.get(), TYPE_RGB_16, problem, true);
  if (!transform) return false;
  ParallelRows(0, height, width, [&](int y) {
    uint16_t* row = samples + stride * static_cast<size_t>(y);
    cmsDoTransform(transform.get(), row, row, static_cast<cmsUInt32Number>(width));
  }, [](int) {});
  return true;
}

namespace {

std::vector<uint8_t> SaveProfile(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  if (!profile || !cmsSaveProfileToMem(profile, nullptr, &size) || size == 0) return {};
  std::vector<uint8_t> icc(size);
  if (!cmsSaveProfileToMem(profile, icc.data(), &size) || size < 36) return {};
  // No creation time: the same description gives the same bytes.
  std::fill(icc.begin() + 24, icc.begin() + 36, uint8_t{0});
  return icc;
}

cmsToneCurve* SrgbCurve() {
  cmsFloat64Number parameters[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  return cmsBuildParametricToneCurve(nullptr, 4, parameters);
}

std::vector<uint8_t> RgbProfile(const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve) {
  if (!curve) return {};
  cmsToneCurve* curves[3] = {curve, curve, curve};
  Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
  cmsFreeToneCurve(curve);
  return SaveProfile(profile.get());
}

}  // namespace

std::vector<uint8_t> ProfileFromPngChunks(const double* chromaticities, double gamma, bool grey) {
  InstallErrorHandler();
  static constexpr double kSrgb[8] = {0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
  const bool srgbColours =
      !chromaticities || std::equal(kSrgb, kSrgb + 8, chromaticities, [](double a, double b) { return std::abs(a - b) < 0.001; });
  const bool srgbCurve = gamma == 0 || std::abs(gamma - 1 / 2.2) < 0.005;
  if ((srgbColours || grey) && srgbCurve) return {};
  if (gamma < 0 || !std::isfinite(gamma) || gamma > 10) return {};
  cmsToneCurve* curve = gamma == 0 ? SrgbCurve() : cmsBuildGamma(nullptr, 1 / gamma);
  const double* c = chromaticities ? chromaticities : kSrgb;
  const cmsCIExyY white{c[0], c[1], 1.0};
  if (grey) {
    if (!curve) return {};
    Profile profile(cmsCreateGrayProfile(&white, curve));
    cmsFreeToneCurve(curve);
    return SaveProfile(profile.get());
  }
  return RgbProfile(white, cmsCIExyYTRIPLE{{c[2], c[3], 1.0}, {c[4], c[5], 1.0}, {c[6], c[7], 1.0}}, curve);
}

std::vector<uint8_t> ProfileFromNclx(int primaries, int transfer, bool& hdr) {
  InstallErrorHandler();
  hdr = transfer == 16 || transfer == 18;
  // Chromaticities of the coded primaries (red, green, blue) and white.
  struct Primaries {
    int code;
    double rx, ry, gx, gy, bx, by, wx, wy;
  };
  static constexpr Primaries kPrimaries[] = {
      {1, 0.640, 0.330, 0.300, 0.600, 0.150, 0.060, 0.3127, 0.3290},   // BT.709, sRGB
      {4, 0.670, 0.330, 0.210, 0.710, 0.140, 0.080, 0.3100, 0.3160},   // BT.470 M
      {5, 0.640, 0.330, 0.290, 0.600, 0.150, 0.060, 0.3127, 0.3290},   // BT.470 BG
      {6, 0.630, 0.340, 0.310, 0.595, 0.155, 0.070, 0.3127, 0.3290},   // SMPTE 170M
      {7, 0.630, 0.340, 0.310, 0.595, 0.155, 0.070, 0.3127, 0.3290},   // SMPTE 240M
      {8, 0.681, 0.319, 0.243, 0.692, 0.145, 0.049, 0.3100, 0.3160},   // generic film
      {9, 0.708, 0.292, 0.170, 0.797, 0.131, 0.046, 0.3127, 0.3290},   // BT.2020
      {11, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3140, 0.3510},  // DCI-P3
      {12, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290},  // Display P3
      {22, 0.630, 0.340, 0.295, 0.605, 0.155, 0.077, 0.3127, 0.3290},  // EBU 3213
  };
  // Unspecified (2) and unknown primaries are taken as sRGB's.
  const Primaries* p = &kPrimaries[0];
  for (const Primaries& candidate : kPrimaries)
    if (candidate.code == primaries) p = &candidate;
  // The camera curves of video (BT.709, BT.601, BT.2020) are shown as sRGB is; so is an
  // unspecified curve.
  const bool srgbCurve = !(transfer == 4 || transfer == 5 || transfer == 8 || hdr);
  if (p->code == 1 && srgbCurve) return {};

  cmsToneCurve* curve = hdr ? HdrCurve(transfer)
                      : transfer == 4 || transfer == 5 || transfer == 8
                          ? cmsBuildGamma(nullptr, transfer == 4 ? 2.2 : transfer == 5 ? 2.8 : 1.0)
                          : SrgbCurve();
  return RgbProfile(cmsCIExyY{p->wx, p->wy, 1.0},
                    cmsCIExyYTRIPLE{{p->rx, p->ry, 1.0}, {p->gx, p->gy, 1.0}, {p->bx, p->by, 1.0}}, curve);
}

}  // namespace mondoray
