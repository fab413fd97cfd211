/* The window, clock and diary-file helpers of the calculator, the calendar and the diary
 * (see platform.h). */
#include "platform.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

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

void pf_diary_path(const struct vantm_host* h, const char* field, char out[PF_PATH_MAX]) {
  int i;
  out[0] = '\0';
  if (h != NULL && h->abi_version == VANTM_ABI_VERSION && h->host_path != NULL) {
    if (h->host_path(h->ctx, field, PF_NAME_FIELD, out, PF_PATH_MAX) < 0) out[0] = '\0';
    return;
  }
  for (i = 0; i < PF_NAME_FIELD; ++i) {
    unsigned char c = (unsigned char)field[i];
    if (c <= ' ') break;
    out[i] = c == '\\' ? '/' : (char)c;
  }
  out[i] = '\0';
}

int pf_parse_entry(const char* line, size_t n, struct pf_entry* e) {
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

/* Opens the diary file, a regular file only, without ever waiting on it: 0 and *fd set, or
 * -1. */
static int open_diary(const char* path, int flags, int* fd) {
  struct stat st;
  int got, fl;
  if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) return -1;
  got = open(path, flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (got < 0) return -1;
  if (fstat(got, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(got);
    return -1;
  }
  fl = fcntl(got, F_GETFL);
  if (fl >= 0) fcntl(got, F_SETFL, fl & ~O_NONBLOCK);
  *fd = got;
  return 0;
}

/* Takes a lock of type (F_RDLCK, F_WRLCK) on the whole file, waiting for another's lock to go
 * for up to PF_LOCK_WAIT_MS; 1 when it is held. Closing the descriptor lets it go. */
static int lock_diary(int fd, short type) {
  struct flock fl;
  int waited = 0;
  memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  for (;;) {
    struct timespec pause = {0, 20 * 1000 * 1000};
    if (fcntl(fd, F_SETLK, &fl) == 0) return 1;
    if (errno != EACCES && errno != EAGAIN && errno != EINTR) return 0;
    if (waited >= PF_LOCK_WAIT_MS) return 0;
    nanosleep(&pause, NULL);
    waited += 20;
  }
}

/* Reads the next line into buf (at most cap - 1 bytes of it are kept, the rest of a longer
 * line is passed over); *n gets the bytes kept. 0 at the end of the file. */
static int read_line(FILE* f, char* buf, size_t cap, size_t* n) {
  int c;
  size_t kept = 0;
  int any = 0;
  while ((c = getc(f)) != EOF) {
    any = 1;
    if (kept < cap - 1) buf[kept++] = (char)c;
    if (c == '\n') break;
  }
  buf[kept] = '\0';
  *n = kept;
  return any;
}

int pf_diary_each(const char* path, void (*fn)(const struct pf_entry* e, void* arg), void* arg) {
  char line[256];
  size_t n;
  FILE* f;
  int fd;
  struct pf_entry e;
  if (path[0] == '\0') return 0;
  if (open_diary(path, O_RDONLY, &fd) != 0) return 0;
  /* An append that another shell has under way is waited for, so that no half-written line
   * is read; a lock that is never let go is not waited for beyond the limit. */
  (void)lock_diary(fd, F_RDLCK);
  f = fdopen(fd, "rb");
  if (f == NULL) {
    close(fd);
    return 0;
  }
  while (read_line(f, line, sizeof line, &n))
    if (pf_parse_entry(line, n, &e)) fn(&e, arg);
  fclose(f);
  return 1;
}

/* Writes all of buf; 1 when it was written. */
static int write_all(int fd, const char* buf, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, buf, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return 0;
    buf += w;
    n -= (size_t)w;
  }
  return 1;
}

int pf_diary_append(const char* path, const struct pf_entry* e) {
  char line[1 + 16 + PF_TEXT_MAX + 2];
  char last = '\n';
  int fd, n, ok = 1;
  size_t i, at = 1;
  struct stat st;
  if (path[0] == '\0') return 0;
  if (open_diary(path, O_RDWR | O_APPEND | O_CREAT, &fd) != 0) return 0;
  if (!lock_diary(fd, F_WRLCK)) {
    close(fd);
    return 0;
  }
  /* Under the lock: the file's last byte, so that a last line without its line end gets one. */
  if (fstat(fd, &st) != 0 || (st.st_size > 0 && pread(fd, &last, 1, st.st_size - 1) != 1)) ok = 0;
  n = snprintf(line + 1, sizeof line - 1, "%08ld %04d %s", e->date, e->time, e->text);
  if (n < 0 || (size_t)n >= sizeof line - 2) ok = 0;
  if (ok) {
    /* Line ends and control bytes would break the one-entry-a-line layout. */
    for (i = 14; i < (size_t)n; ++i)
      if ((unsigned char)line[1 + i] < ' ') line[1 + i] = ' ';
    line[1 + n] = '\n';
    if (last != '\n') {
      line[0] = '\n';
      at = 0;
    }
    /* One write: the entry lands whole at the end. */
    ok = write_all(fd, line + at, (size_t)n + 2 - at);
    /* Cut short (the disk full, the file-size limit): the part written is taken back, so that
     * an entry reported as not written does not stay behind as half a line. */
    if (!ok && ftruncate(fd, st.st_size) != 0) ok = 0;
  }
  if (close(fd) != 0) ok = 0;
  return ok;
}
