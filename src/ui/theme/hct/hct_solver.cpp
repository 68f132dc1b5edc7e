#include "ui/theme/hct/hct_solver.h"

#include "ui/theme/hct/srgb.h"
#include "ui/theme/hct/viewing_conditions.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace hct {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr Vec3 kYFromLinrgb = kSrgbToXyz[1];

// CAM16 from linear RGB is a matrix up to the cone compression. Folding the white-point gains
// and the luminance adaptation into that matrix ("scaled discount") leaves only the compression
// to evaluate per colour.
struct Model {
  const ViewingConditions& vc = ViewingConditions::standard();
  Mat3 scaledDiscountFromLinrgb{};
  Mat3 linrgbFromScaledDiscount{};
  // Linear values of the half-way points between neighbouring 8-bit channel values: a colour
  // only changes once its channel crosses one of these planes.
  std::array<double, 255> criticalPlanes{};

  Model() {
    Vec3 scale{};
    for (int i = 0; i < 3; ++i) scale[i] = vc.fl * vc.rgbD[i] / 100.0;
    scaledDiscountFromLinrgb = diagonal(scale) * kXyzToCam16Rgb * kSrgbToXyz;
    linrgbFromScaledDiscount = inverted(scaledDiscountFromLinrgb);
    for (int i = 0; i < 255; ++i) criticalPlanes[i] = linearized(i + 0.5);
  }
};

const Model& model() {
  static const Model instance;
  return instance;
}

double sanitizeRadians(double angle) { return std::fmod(angle + kPi * 8.0, kPi * 2.0); }

double signum(double x) { return x < 0 ? -1.0 : x > 0 ? 1.0 : 0.0; }

double adapted(double scaledDiscount) {
  const double af = std::pow(std::abs(scaledDiscount), 0.42);
  return signum(scaledDiscount) * 400.0 * af / (af + 27.13);
}

double unadapted(double adaptedValue) {
  const double magnitude = std::abs(adaptedValue);
  const double base = std::max(0.0, 27.13 * magnitude / (400.0 - magnitude));
  return signum(adaptedValue) * std::pow(base, 1.0 / 0.42);
}

// CAM16 hue, in radians, of a linear RGB colour.
double hueOf(const Vec3& linrgb) {
  const Vec3 scaled = model().scaledDiscountFromLinrgb * linrgb;
  const double rA = adapted(scaled[0]);
  const double gA = adapted(scaled[1]);
  const double bA = adapted(scaled[2]);
  const double a = (11.0 * rA - 12.0 * gA + bA) / 11.0;
  const double b = (rA + gA - 2.0 * bA) / 9.0;
  return std::atan2(b, a);
}

// Whether going round the circle from a, b comes before c.
bool inCyclicOrder(double a, double b, double c) { return sanitizeRadians(b - a) < sanitizeRadians(c - a); }

Vec3 lerp(const Vec3& from, double t, const Vec3& to) {
  return {from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t, from[2] + (to[2] - from[2]) * t};
}

// The point of segment from-to whose coordinate on `axis` is `value`.
Vec3 pointAt(const Vec3& from, double value, const Vec3& to, int axis) {
  return lerp(from, (value - from[axis]) / (to[axis] - from[axis]), to);
}

bool inUnitRange(double x) { return 0.0 <= x && x <= 100.0; }

// The plane of constant Y cuts the RGB cube in a polygon whose corners lie on the cube's 12
// edges. Edge n has two channels fixed at 0 or 100; the third follows from Y.
std::optional<Vec3> corner(double y, int n) {
  const double first = n % 4 <= 1 ? 0.0 : 100.0;
  const double second = n % 2 == 0 ? 0.0 : 100.0;
  const auto& k = kYFromLinrgb;
  Vec3 point{};
  if (n < 4) {
    point = {(y - first * k[1] - second * k[2]) / k[0], first, second};
    if (!inUnitRange(point[0])) return std::nullopt;
  } else if (n < 8) {
    point = {second, (y - second * k[0] - first * k[2]) / k[1], first};
    if (!inUnitRange(point[1])) return std::nullopt;
  } else {
    point = {first, second, (y - first * k[0] - second * k[1]) / k[2]};
    if (!inUnitRange(point[2])) return std::nullopt;
  }
  return point;
}

struct Segment {
  Vec3 left;
  Vec3 right;
};

// The polygon side whose hues enclose the target hue.
Segment sideContaining(double y, double targetHue) {
  Segment side{};
  double leftHue = 0.0;
  double rightHue = 0.0;
  bool started = false;
  bool narrowed = false;
  for (int n = 0; n < 12; ++n) {
    const std::optional<Vec3> point = corner(y, n);
    if (!point) continue;
    const double hue = hueOf(*point);
    if (!started) {
      side = {*point, *point};
      leftHue = rightHue = hue;
      started = true;
      continue;
    }
    if (!narrowed || inCyclicOrder(leftHue, hue, rightHue)) {
      narrowed = true;
      if (inCyclicOrder(leftHue, targetHue, hue)) {
        side.right = *point;
        rightHue = hue;
      } else {
        side.left = *point;
        leftHue = hue;
      }
    }
  }
  return side;
}

int planeBelow(double channel) { return static_cast<int>(std::floor(channel - 0.5)); }
int planeAbove(double channel) { return static_cast<int>(std::ceil(channel - 0.5)); }

// The most chromatic colour of the target hue at this Y: bisect along the gamut side, stepping
// only between critical planes, since finer steps cannot change the 8-bit result.
Vec3 gamutBoundary(double y, double targetHue) {
  Segment side = sideContaining(y, targetHue);
  double leftHue = hueOf(side.left);
  for (int axis = 0; axis < 3; ++axis) {
    if (side.left[axis] == side.right[axis]) continue;
    int leftPlane = 0;
    int rightPlane = 0;
    if (side.left[axis] < side.right[axis]) {
      leftPlane = planeBelow(delinearizedExact(side.left[axis]));
      rightPlane = planeAbove(delinearizedExact(side.right[axis]));
    } else {
      leftPlane = planeAbove(delinearizedExact(side.left[axis]));
      rightPlane = planeBelow(delinearizedExact(side.right[axis]));
    }
    for (int step = 0; step < 8 && std::abs(rightPlane - leftPlane) > 1; ++step) {
      const int midPlane = static_cast<int>(std::floor((leftPlane + rightPlane) / 2.0));
      const Vec3 mid = pointAt(side.left, model().criticalPlanes[midPlane], side.right, axis);
      const double midHue = hueOf(mid);
      if (inCyclicOrder(leftHue, targetHue, midHue)) {
        side.right = mid;
        rightPlane = midPlane;
      } else {
        side.left = mid;
        leftHue = midHue;
        leftPlane = midPlane;
      }
    }
  }
  return lerp(side.left, 0.5, side.right);
}

// Newton's method on CAM16 lightness J until the colour has the target Y; none when the colour
// falls outside sRGB on the way.
std::optional<QRgb> solveInGamut(double hueRadians, double chroma, double y) {
  const ViewingConditions& vc = model().vc;
  const double tInnerCoefficient = 1.0 / std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
  const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
  const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
  const double hSin = std::sin(hueRadians);
  const double hCos = std::cos(hueRadians);

  double j = std::sqrt(y) * 11.0;  // a close first guess for J from Y
  constexpr int kRounds = 5;
  for (int round = 0; round < kRounds; ++round) {
    const double jNormalized = j / 100.0;
    const double alpha = chroma == 0.0 || j == 0.0 ? 0.0 : chroma / std::sqrt(jNormalized);
    const double t = std::pow(alpha * tInnerCoefficient, 1.0 / 0.9);
    const double p2 = vc.aw * std::pow(jNormalized, 1.0 / vc.c / vc.z) / vc.nbb;
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos;
    const double b = gamma * hSin;
    const Vec3 adaptedRgb = {(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0,
                             (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                             (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
    const Vec3 scaled = {unadapted(adaptedRgb[0]), unadapted(adaptedRgb[1]), unadapted(adaptedRgb[2])};
    const Vec3 linrgb = model().linrgbFromScaledDiscount * scaled;
    if (linrgb[0] < 0 || linrgb[1] < 0 || linrgb[2] < 0) return std::nullopt;
    const double fnj = kYFromLinrgb[0] * linrgb[0] + kYFromLinrgb[1] * linrgb[1] + kYFromLinrgb[2] * linrgb[2];
    if (fnj <= 0) return std::nullopt;
    if (round == kRounds - 1 || std::abs(fnj - y) < 0.002) {
      if (linrgb[0] > 100.01 || linrgb[1] > 100.01 || linrgb[2] > 100.01) return std::nullopt;
      return argbFromLinrgb(linrgb);
    }
    // Y grows roughly with J squared, so 2 * Y / J stands in for the derivative.
    j -= (fnj - y) * j / (2.0 * fnj);
  }
  return std::nullopt;
}

}  // namespace

QRgb HctSolver::solveToArgb(double hueDegrees, double chroma, double lstar) {
  if (chroma < 0.0001 || lstar < 0.0001 || lstar > 99.9999) return argbFromLstar(lstar);
  const double hueRadians = sanitizeDegrees(hueDegrees) / 180.0 * kPi;
  const double y = yFromLstar(lstar);
  if (const std::optional<QRgb> exact = solveInGamut(hueRadians, chroma, y)) return *exact;
  return argbFromLinrgb(gamutBoundary(y, hueRadians));
}

}  // namespace hct
