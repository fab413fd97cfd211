/* The window, clock and diary-file helpers of the calculator, the calendar and the diary
 * (see platform.h). */
#include "platform.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

void pf_window_open(const struct vantm_host* h, struct pf_window* w, int top, int left, int height,
                    int width, const char* title, unsigned char attr) {
  char line[82];
  unsigned char shadow[82];
  int r;

  w->top = top;
  w->left = left;
  w->height = height;
  w->width = width;
  for (r = 0; r <= height; ++r) {
    h->read_chars(h->ctx, top + r, left, w->chars[r], width + 2);
    h->read_attrs(h->ctx, top + r, left, w->attrs[r], width + 2);
  }

  memset(line, '\xCD', (size_t)width);
  line[0] = '\xC9';
  line[width - 1] = '\xBB';
  h->display(h->ctx, top + 1, left + 1, line, width, attr);
  line[0] = '\xC8';
  line[width - 1] = '\xBC';
  h->display(h->ctx, top + height, left + 1, line, width, attr);
  memset(line, ' ', (size_t)width);
  line[0] = '\xBA';
  line[width - 1] = '\xBA';
  for (r = 1; r < height - 1; ++r) h->display(h->ctx, top + r + 1, left + 1, line, width, attr);
  if (title != NULL && *title != '\0') pf_put_centred(h, w, 0, title, PF_ATTR_TITLE);

  memset(shadow, PF_ATTR_SHADOW, sizeof shadow);
  for (r = 1; r <= height; ++r) h->write_attrs(h->ctx, top + r, left + width, shadow, 2);
  h->write_attrs(h->ctx, top + height, left + 2, shadow, width);
}

void pf_window_close(const struct vantm_host* h, const struct pf_window* w) {
  int r;
  for (r = 0; r <= w->height; ++r) {
    h->write_chars(h->ctx, w->top + r, w->left, w->chars[r], w->width + 2);
    h->write_attrs(h->ctx, w->top + r, w->left, w->attrs[r], w->width + 2);
  }
  h->present(h->ctx);
}

void pf_window_rule(const struct vantm_host* h, const struct pf_window* w, int r, unsigned char attr) {
  char line[82];
  memset(line, '\xC4', (size_t)w->width);
  line[0] = '\xC7';
  line[w->width - 1] = '\xB6';
  pf_put_n(h, w, r, 0, line, w->width, attr);
}

void pf_put_n(const struct vantm_host* h, const struct pf_window* w, int r, int c, const char* text, int n,
              unsigned char attr) {
  h->display(h->ctx, w->top + r + 1, w->left + c + 1, text, n, attr);
}

void pf_put(const struct vantm_host* h, const struct pf_window* w, int r, int c, const char* text,
            unsigned char attr) {
  pf_put_n(h, w, r, c, text, (int)strlen(text), attr);
}

void pf_put_centred(const struct vantm_host* h, const struct pf_window* w, int r, const char* text,
                    unsigned char attr) {
  int len = (int)strlen(text);
  pf_put_n(h, w, r, (w->width - len) / 2, text, len, attr);
}

void pf_blank_row(const struct vantm_host* h, const struct pf_window* w, int r, unsigned char attr) {
  char line[82];
  memset(line, ' ', sizeof line);
  pf_put_n(h, w, r, 1, line, w->width - 2, attr);
}

struct vantm_key pf_next_key(const struct vantm_host* h) {
  struct vantm_key k;
  do h->read_key(h->ctx, -1, &k);
  while (k.kind == VANTM_KEY_TIMEOUT || (k.kind == VANTM_KEY_SPECIAL && k.code == 28));
  return k;
}

int pf_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int pf_days_in_month(int year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && pf_leap(year) ? 29 : days[month - 1];
}

int pf_weekday(int year, int month, int day) {
  /* Days from a Monday, counted in the proleptic Gregorian calendar with March as the first
   * month, so that the leap day comes last. */
  long y = month <= 2 ? year - 1 : year;
  long m = month <= 2 ? month + 9 : month - 3;
  long days = 365 * y + y / 4 - y / 100 + y / 400 + (153 * m + 2) / 5 + day;
  /* 0001-01-01 (y 0, m 10, day 1: 307 days) was a Monday. */
  return (int)((days - 307) % 7 + 7) % 7;
}

static int digits(const char* s, int n, long* out) {
  long v = 0;
  int i;
  for (i = 0; i < n; ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    v = v * 10 + (s[i] - '0');
  }
  *out = v;
  return 1;
}

int pf_parse_date(const char* s, long* out) {
  long v;
  int y, m, d;
  if (!digits(s, 8, &v)) return 0;
  y = (int)(v / 10000);
  m = (int)(v / 100 % 100);
  d = (int)(v % 100);
  if (y < 1 || d < 1 || d > pf_days_in_month(y, m)) return 0;
  *out = v;
  return 1;
}

int pf_parse_time(const char* s, int* out) {
  long v;
  if (!digits(s, 4, &v) || v / 100 > 23 || v % 100 > 59) return 0;
  *out = (int)v;
  return 1;
}

static int local_now(struct tm* out) {
  time_t t = time(NULL);
  return localtime_r(&t, out) != NULL;
}

long pf_today(void) {
  const char* env = getenv("VANTM_TODAY");
  struct tm tm;
  long v;
  if (env != NULL && strlen(env) == 8 && pf_parse_date(env, &v)) return v;
  if (!local_now(&tm)) return 20000101L;
  return (tm.tm_year + 1900L) * 10000L + (tm.tm_mon + 1L) * 100L + tm.tm_mday;
}

int pf_now(void) {
  const char* env = getenv("VANTM_NOW");
  struct tm tm;
  int v;
  if (env != NULL && strlen(env) == 4 && pf_parse_time(env, &v)) return v;
  if (!local_now(&tm)) return 0;
  return tm.tm_hour * 100 + tm.tm_min;
}

void pf_diary_path(const char* field, char out[PF_PATH_MAX]) {
  int i;
  for (i = 0; i < PF_NAME_FIELD; ++i) {
    unsigned char c = (unsigned char)field[i];
    if (c <= ' ') break;
    out[i] = c == '\\' ? '/' : (char)c;
  }
  out[i] = '\0';
}

int pf_parse_entry(const char* line, struct pf_entry* e) {
  size_t n = strlen(line);
  size_t i;
  while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) --n;
  if (n < 13 || line[8] != ' ' || !pf_parse_date(line, &e->date) || !pf_parse_time(line + 9, &e->time))
    return 0;
  if (n > 13 && line[13] != ' ') return 0;
  memset(e->text, 0, sizeof e->text);
  for (i = 0; 14 + i < n && i < PF_TEXT_MAX; ++i) {
    unsigned char c = (unsigned char)line[14 + i];
    e->text[i] = c < ' ' ? ' ' : (char)c;
  }
  while (i > 0 && e->text[i - 1] == ' ') e->text[--i] = '\0';
  return 1;
}

int pf_diary_each(const char* path, void (*fn)(const struct pf_entry* e, void* arg), void* arg) {
  char line[256];
  FILE* f;
  struct pf_entry e;
  int whole = 1; /* the buffer starts a line */
  if (path[0] == '\0') return 0;
  f = fopen(path, "rb");
  if (f == NULL) return 0;
  while (fgets(line, sizeof line, f) != NULL) {
    size_t n = strlen(line);
    int starts = whole;
    whole = n > 0 && line[n - 1] == '\n';
    /* The rest of an over-long line is not a line of its own. */
    if (starts && pf_parse_entry(line, &e)) fn(&e, arg);
  }
  fclose(f);
  return 1;
}

int pf_diary_append(const char* path, const struct pf_entry* e) {
  char line[16 + PF_TEXT_MAX + 2];
  FILE* f;
  int n, ok = 1;
  size_t i;
  if (path[0] == '\0') return 0;
  f = fopen(path, "ab+");
  if (f == NULL) return 0;
  if (fseek(f, -1L, SEEK_END) == 0) {
    int last = fgetc(f);
    if (fseek(f, 0L, SEEK_END) != 0) ok = 0;
    if (ok && last != '\n' && fputc('\n', f) == EOF) ok = 0;
  }
  n = snprintf(line, sizeof line, "%08ld %04d %s", e->date, e->time, e->text);
  if (n < 0 || (size_t)n >= sizeof line - 1) ok = 0;
  if (ok) {
    /* Line ends and control bytes would break the one-entry-a-line layout. */
    for (i = 14; i < (size_t)n; ++i)
      if ((unsigned char)line[i] < ' ') line[i] = ' ';
    line[n++] = '\n';
    if (fwrite(line, 1, (size_t)n, f) != (size_t)n) ok = 0;
  }
  if (fclose(f) != 0) ok = 0;
  return ok;
}
