// System and virtual clocks; see clock.h.
#include "clock.h"

#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace vantm {

namespace {
std::string two(int a, int b, int c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d", a % 100, b % 100, c % 100);
  return buf;
}
// The value of a setting when it is n digits, else nullptr.
const char* digitSetting(const char* name, std::size_t n) {
  const char* v = std::getenv(name);
  if (v == nullptr || std::strlen(v) != n) return nullptr;
  for (std::size_t i = 0; i < n; ++i)
    if (v[i] < '0' || v[i] > '9') return nullptr;
  return v;
}

int number(const char* s, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

// VANTM_TODAY as a valid date CCYYMMDD, else nullptr.
const char* todaySetting() {
  const char* v = digitSetting("VANTM_TODAY", 8);
  if (v == nullptr) return nullptr;
  const int y = number(v, 4), m = number(v + 4, 2), d = number(v + 6, 2);
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || m < 1 || m > 12 || d < 1) return nullptr;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= days[m - 1] + (m == 2 && leap ? 1 : 0) ? v : nullptr;
}

// VANTM_NOW as a valid time HHMM, else nullptr.
const char* nowSetting() {
  const char* v = digitSetting("VANTM_NOW", 4);
  return v != nullptr && number(v, 2) <= 23 && number(v + 2, 2) <= 59 ? v : nullptr;
}

}  // namespace

std::string SystemClock::dateYYMMDD() {
  if (const char* today = todaySetting()) return std::string(today + 2, 6);
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return two(tm.tm_year % 100, tm.tm_mon + 1, tm.tm_mday);
}

std::string SystemClock::timeHHMMSSCC() {
  if (const char* now = nowSetting()) return std::string(now, 4) + "0000";
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm tm{};
  localtime_r(&tv.tv_sec, &tm);
  return two(tm.tm_hour, tm.tm_min, tm.tm_sec) + two(static_cast<int>(tv.tv_usec / 10000), 0, 0).substr(0, 2);
}

VirtualClock::VirtualClock(int yy, int mm, int dd, int hh, int mi) : yy_(yy), mm_(mm), dd_(dd) { setTime(hh, mi); }

void VirtualClock::setDate(int yy, int mm, int dd) {
  yy_ = yy;
  mm_ = mm;
  dd_ = dd;
}

void VirtualClock::setTime(int hh, int mi, int ss, int cc) { hundredths_ = ((hh * 60 + mi) * 60 + ss) * 100 + cc; }

void VirtualClock::advanceTenths(std::int64_t tenths) {
  constexpr std::int64_t day = 24LL * 3600 * 100;
  hundredths_ = (hundredths_ + tenths * 10) % day;
}

std::string VirtualClock::dateYYMMDD() { return two(yy_, mm_, dd_); }

std::string VirtualClock::timeHHMMSSCC() {
  auto h = hundredths_;
  int cc = static_cast<int>(h % 100);
  h /= 100;
  int ss = static_cast<int>(h % 60);
  h /= 60;
  int mi = static_cast<int>(h % 60);
  int hh = static_cast<int>(h / 60);
  return two(hh, mi, ss) + two(cc, 0, 0).substr(0, 2);
}

}  // namespace vantm
