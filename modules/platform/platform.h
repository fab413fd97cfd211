/* What the calculator, the calendar and the diary share: a framed window on the shell's
 * screen that puts back the cells it covered, today's date and the time of day, and the
 * diary file.
 *
 * The diary file is a text file, one entry per line:
 *
 *   CCYYMMDD HHMM text
 *
 * the date (8 digits), one space, the time (4 digits, 0000 to 2359), and, after one more
 * space, the entry's text (code page 437 bytes, at most PF_TEXT_MAX of them are kept; control
 * bytes, a zero byte among them, read as spaces). A line may end in "\r\n". Lines that do
 * not start with a valid date and time are not entries and are skipped. New entries are
 * appended at the end; the file is never rewritten.
 *
 * Several shells may share one installation, so the file is locked while it is used (POSIX
 * record locks on the whole file): a read shares the lock, an append holds it alone; a lock
 * that another holds is waited out for up to PF_LOCK_WAIT_MS, after which a read goes on
 * without it and an append fails. A name that is not a regular file (a pipe, a device) is
 * refused without being opened.
 *
 * The file's name comes as a 30-character space-filled field holding a DOS-style name: the
 * shell turns it into a host path as it does every name (drive letter, "\", any case, code
 * page 437 letters; the host table's host_path). Without a host table the name is taken up
 * to its first space (or control byte) relative to the current directory, "\" read as "/".
 *
 * Test seams (read by the modules when set; meant for tests only):
 *   VANTM_TODAY=CCYYMMDD  today's date, in place of the system clock's
 *   VANTM_NOW=HHMM        the time of day, in place of the system clock's
 * A value that is not a valid date or time is ignored.
 */
#ifndef VANTM_PLATFORM_H
#define VANTM_PLATFORM_H

#include <stddef.h>

#include "vantm_module.h"

enum {
  PF_ATTR_FRAME = 0x1F,   /* bright white on blue */
  PF_ATTR_TITLE = 0x1E,   /* yellow on blue */
  PF_ATTR_TEXT = 0x17,    /* light grey on blue */
  PF_ATTR_NOTE = 0x1B,    /* light cyan on blue */
  PF_ATTR_FIELD = 0x30,   /* black on cyan */
  PF_ATTR_MARK = 0x3E,    /* yellow on cyan */
  PF_ATTR_SHADOW = 0x00,  /* black on black, as the shell's shadows */
  PF_NAME_FIELD = 30,     /* width of the diary file's name field */
  PF_TEXT_MAX = 40,       /* characters of an entry's text */
  PF_PATH_MAX = 4096,     /* a host path */
  PF_LOCK_WAIT_MS = 10000 /* the longest wait for another's lock on the diary file */
};

/* A window: its frame at (top, left) from 0, height and width of the frame; the cells under
 * it and under its shadow (two columns on the right, one line below) are kept so that
 * pf_window_close puts them back. */
struct pf_window {
  int top, left, height, width;
  unsigned char chars[26][82];
  unsigned char attrs[26][82];
};

/* Pre: the frame and its shadow lie inside the screen (top + height < 25,
 * left + width + 2 <= 80). Saves the cells, then draws a double-line frame filled with
 * spaces in attr, the title centred in the top line and the shadow. */
void pf_window_open(const struct vantm_host* h, struct pf_window* w, int top, int left, int height,
                    int width, const char* title, unsigned char attr);
/* Puts back every cell the window and its shadow covered. */
void pf_window_close(const struct vantm_host* h, const struct pf_window* w);
/* A single-line separator across the window at its row r (from 0, inside the frame). */
void pf_window_rule(const struct vantm_host* h, const struct pf_window* w, int r, unsigned char attr);

/* Text at row r, column c of the window (from 0, the frame is row and column 0). */
void pf_put(const struct vantm_host* h, const struct pf_window* w, int r, int c, const char* text,
            unsigned char attr);
void pf_put_n(const struct vantm_host* h, const struct pf_window* w, int r, int c, const char* text, int n,
              unsigned char attr);
/* Text centred in row r of the window. */
void pf_put_centred(const struct vantm_host* h, const struct pf_window* w, int r, const char* text,
                    unsigned char attr);
/* Clears the inside of row r of the window to spaces in attr. */
void pf_blank_row(const struct vantm_host* h, const struct pf_window* w, int r, unsigned char attr);

/* The next key; time-outs and mouse releases are not keys here. */
struct vantm_key pf_next_key(const struct vantm_host* h);

/* Dates as numbers CCYYMMDD, times as numbers HHMM. */
int pf_leap(int year);
int pf_days_in_month(int year, int month);
/* 0 Monday ... 6 Sunday. */
int pf_weekday(int year, int month, int day);
/* Non-zero when the 8 bytes are the digits of a valid date; *out gets the date. */
int pf_parse_date(const char* s, long* out);
/* Non-zero when the 4 bytes are the digits of a valid time; *out gets the time. */
int pf_parse_time(const char* s, int* out);
long pf_today(void);
int pf_now(void);

/* The host path of the diary file from its 30-character name field, through the host table
 * h (NULL: see above): empty when the name is blank or has no host path. */
void pf_diary_path(const struct vantm_host* h, const char* field, char out[PF_PATH_MAX]);

/* One diary entry. */
struct pf_entry {
  long date;
  int time;
  char text[PF_TEXT_MAX + 1]; /* trailing spaces removed */
};

/* Reads one line of the diary file (n bytes, its line end included or not) into e; non-zero
 * when it is an entry. */
int pf_parse_entry(const char* line, size_t n, struct pf_entry* e);

/* Calls fn for every entry of the diary file in file order; returns 0 when the file could
 * not be opened (a missing file has no entries), 1 otherwise. */
int pf_diary_each(const char* path, void (*fn)(const struct pf_entry* e, void* arg), void* arg);

/* Appends an entry to the diary file, creating it when missing; a last line without its
 * line end gets one first. Returns 1 when the entry was written, 0 on any failure (and then
 * the file is as it was). */
int pf_diary_append(const char* path, const struct pf_entry* e);

#endif /* VANTM_PLATFORM_H */
