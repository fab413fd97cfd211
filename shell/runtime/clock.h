// The clock: the date as YYMMDD and the time of day as HHMMSSCC. Injectable, so tests run
// on a virtual clock.
#pragma once

#include <cstdint>
#include <string>

namespace vantm {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::string dateYYMMDD() = 0;
  virtual std::string timeHHMMSSCC() = 0;
};

// The host's local date and time. The settings that the diary programs take as today and now
// are taken here too, so that the shell and its diary agree: VANTM_TODAY=CCYYMMDD gives the
// date (its year as two digits), VANTM_NOW=HHMM the time of day (seconds and hundredths
// zero). A value that is not a valid date or time is ignored.
class SystemClock final : public Clock {
 public:
  std::string dateYYMMDD() override;
  std::string timeHHMMSSCC() override;
};

// A clock that moves only when told: a date and a time of day in hundredths of a second.
class VirtualClock final : public Clock {
 public:
  VirtualClock(int yy = 26, int mm = 12, int dd = 31, int hh = 9, int mi = 0);
  void setDate(int yy, int mm, int dd);
  void setTime(int hh, int mi, int ss = 0, int cc = 0);
  void advanceTenths(std::int64_t tenths);  // wraps past midnight without changing the date
  std::string dateYYMMDD() override;
  std::string timeHHMMSSCC() override;

 private:
  int yy_, mm_, dd_;
  std::int64_t hundredths_;
};

}  // namespace vantm
