// System and virtual clocks; see clock.h.
#include "clock.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>

namespace vantm {

namespace {
std::string two(int a, int b, int c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d", a % 100, b % 100, c % 100);
  return buf;
}
}  // namespace

std::string SystemClock::dateYYMMDD() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return two(tm.tm_year % 100, tm.tm_mon + 1, tm.tm_mday);
}

std::string SystemClock::timeHHMMSSCC() {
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
