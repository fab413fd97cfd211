/* "CALEND": the calendar. One argument: the diary file's name (30 characters, space-filled;
 * see platform.h for how it becomes a path and for the file's layout).
 *
 * It shows a month as a grid of weeks from Monday to Sunday, starting with the month of
 * today's date; today is shown in its own colour, and days that have diary entries carry a
 * "*" after the number, in the colour of marked days.
 *
 * Keys: PageUp or Left, the month before; PageDown or Right, the month after; Up, the same
 * month a year before; Down, a year after (years 1583 to 9999); "A" adds a diary entry to the
 * month shown: the day, the time (HHMM) and a text of up to 40 characters, appended to the
 * diary file (Esc in any of the fields drops the entry); Esc returns to the caller, which
 * gets 0. Every cell the window covered is put back before it returns.
 */
#include <stdio.h>
#include <string.h>

#include "platform.h"

VANTM_MODULE_ABI

enum {
  WIN_TOP = 3,
  WIN_LEFT = 13,
  WIN_HEIGHT = 19,
  WIN_WIDTH = 52,
  TITLE_ROW = 2, /* rows and columns inside the window, the frame is 0 */
  HEAD_ROW = 4,
  GRID_ROW = 5,
  GRID_COL = 15,
  LEGEND_ROW = 12,
  FORM_ROW = 14,
  MESSAGE_ROW = 16,
  KEYS_ROW = 17,
  ATTR_TODAY = 0x70,   /* black on light grey */
  ATTR_MESSAGE = 0x1C, /* light red on blue */
  FIRST_YEAR = 1583,
  LAST_YEAR = 9999
};

static const char* const month_names[12] = {"Enero",  "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                             "Julio",  "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};

struct marks {
  long month; /* CCYYMM */
  char day[32];
};

static void mark_entry(const struct pf_entry* e, void* arg) {
  struct marks* m = (struct marks*)arg;
  if (e->date / 100 == m->month) m->day[e->date % 100] = 1;
}

static void draw_month(const struct vantm_host* h, const struct pf_window* w, const char* path, int year,
                       int month, long today) {
  struct marks m;
  char text[40];
  int days = pf_days_in_month(year, month);
  int first = pf_weekday(year, month, 1);
  int r, d;

  memset(&m, 0, sizeof m);
  m.month = year * 100L + month;
  pf_diary_each(path, mark_entry, &m);

  pf_blank_row(h, w, TITLE_ROW, PF_ATTR_FRAME);
  snprintf(text, sizeof text, "%s %04d", month_names[month - 1], year);
  pf_put_centred(h, w, TITLE_ROW, text, PF_ATTR_TITLE);
  pf_put(h, w, HEAD_ROW, GRID_COL, "Lu Ma Mi Ju Vi Sa Do", PF_ATTR_NOTE);
  for (r = 0; r < 6; ++r) pf_blank_row(h, w, GRID_ROW + r, PF_ATTR_FRAME);
  for (d = 1; d <= days; ++d) {
    int cell = first + d - 1;
    int row = GRID_ROW + cell / 7;
    int col = GRID_COL + (cell % 7) * 3;
    long date = m.month * 100 + d;
    unsigned char attr = date == today ? ATTR_TODAY : m.day[d] ? PF_ATTR_MARK : PF_ATTR_FRAME;
    snprintf(text, sizeof text, "%2d", d);
    pf_put(h, w, row, col, text, attr);
    if (m.day[d]) pf_put(h, w, row, col + 2, "*", PF_ATTR_TITLE);
  }
}

static void draw_face(const struct vantm_host* h, const struct pf_window* w) {
  pf_put(h, w, LEGEND_ROW, 13, "*", PF_ATTR_TITLE);
  pf_put(h, w, LEGEND_ROW, 15, "d\xA1" "a con anotaciones en la agenda", PF_ATTR_TEXT);
  pf_window_rule(h, w, LEGEND_ROW + 1, PF_ATTR_FRAME);
  pf_put(h, w, KEYS_ROW, 2, "RePag AvPag \x1B\x1A", PF_ATTR_TITLE);
  pf_put(h, w, KEYS_ROW, 18, "mes", PF_ATTR_TEXT);
  pf_put(h, w, KEYS_ROW, 23, "\x18\x19", PF_ATTR_TITLE);
  pf_put(h, w, KEYS_ROW, 26, "a\xA4o", PF_ATTR_TEXT);
  pf_put(h, w, KEYS_ROW, 31, "A", PF_ATTR_TITLE);
  pf_put(h, w, KEYS_ROW, 33, "anotar", PF_ATTR_TEXT);
  pf_put(h, w, KEYS_ROW, 41, "Esc", PF_ATTR_TITLE);
  pf_put(h, w, KEYS_ROW, 45, "salir", PF_ATTR_TEXT);
}

static void message(const struct vantm_host* h, const struct pf_window* w, const char* text) {
  pf_blank_row(h, w, MESSAGE_ROW, PF_ATTR_FRAME);
  if (text != NULL) pf_put_centred(h, w, MESSAGE_ROW, text, ATTR_MESSAGE);
}

/* Accepts one field of the form at window row r, column c; 1 when it ended with Enter or by
 * being filled, 0 on Esc or when the input is gone. Other keys leave the field as it is and
 * enter it again. */
static int accept(const struct vantm_host* h, const struct pf_window* w, int r, int c, char* field, int len) {
  struct vantm_entry spec;
  struct vantm_key_status ks;
  memset(&spec, 0, sizeof spec);
  spec.line = w->top + r + 1;
  spec.col = w->left + c + 1;
  spec.attr = PF_ATTR_FIELD;
  for (;;) {
    h->set_cursor(h->ctx, spec.line, spec.col, 1);
    h->accept(h->ctx, field, len, &spec, &ks);
    if (ks.type == '0') return 1;
    if (ks.type == 'E' || (ks.code == 0 && ks.type == '1')) return 0;
  }
}

/* A number of up to n digits, spaces around it allowed; -1 when it is none. */
static int number(const char* s, int n) {
  int i = 0, v = 0, seen = 0;
  while (i < n && s[i] == ' ') ++i;
  for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i, seen = 1) v = v * 10 + (s[i] - '0');
  while (i < n && s[i] == ' ') ++i;
  return seen && i == n ? v : -1;
}

/* The form under the grid: day, time and text of a new entry for the month shown. */
static void add_entry(const struct vantm_host* h, const struct pf_window* w, const char* path, int year,
                      int month) {
  char day[2], hhmm[4], text[PF_TEXT_MAX];
  struct pf_entry e;
  int d, t, n;

  if (path[0] == '\0') {
    message(h, w, "No hay fichero de agenda");
    return;
  }
  memset(day, ' ', sizeof day);
  memset(hhmm, ' ', sizeof hhmm);
  memset(text, ' ', sizeof text);
  pf_put(h, w, FORM_ROW, 2, "D\xA1" "a", PF_ATTR_TEXT);
  pf_put_n(h, w, FORM_ROW, 6, day, 2, PF_ATTR_FIELD);
  pf_put(h, w, FORM_ROW, 10, "Hora", PF_ATTR_TEXT);
  pf_put_n(h, w, FORM_ROW, 15, hhmm, 4, PF_ATTR_FIELD);
  pf_put(h, w, FORM_ROW + 1, 2, "Texto", PF_ATTR_TEXT);
  pf_put_n(h, w, FORM_ROW + 1, 8, text, PF_TEXT_MAX, PF_ATTR_FIELD);
  message(h, w, NULL);

  for (;;) {
    if (!accept(h, w, FORM_ROW, 6, day, 2)) goto done;
    d = number(day, 2);
    if (d >= 1 && d <= pf_days_in_month(year, month)) break;
    memset(day, ' ', sizeof day);
    message(h, w, "D\xA1" "a no v\xA0lido");
  }
  message(h, w, NULL);
  for (;;) {
    if (!accept(h, w, FORM_ROW, 15, hhmm, 4)) goto done;
    if (pf_parse_time(hhmm, &t)) break;
    memset(hhmm, ' ', sizeof hhmm);
    message(h, w, "Hora no v\xA0lida: HHMM, de 0000 a 2359");
  }
  message(h, w, NULL);
  for (;;) {
    if (!accept(h, w, FORM_ROW + 1, 8, text, PF_TEXT_MAX)) goto done;
    for (n = PF_TEXT_MAX; n > 0 && text[n - 1] == ' ';) --n;
    if (n > 0) break;
    message(h, w, "Falta el texto de la anotaci\xA2n");
  }

  e.date = (year * 100L + month) * 100L + d;
  e.time = t;
  memcpy(e.text, text, (size_t)n);
  e.text[n] = '\0';
  message(h, w, pf_diary_append(path, &e) ? "Anotaci\xA2n grabada" : "No se pudo grabar la anotaci\xA2n");
  h->set_cursor(h->ctx, 1, 1, 0);
  pf_blank_row(h, w, FORM_ROW, PF_ATTR_FRAME);
  pf_blank_row(h, w, FORM_ROW + 1, PF_ATTR_FRAME);
  return;

done:
  h->set_cursor(h->ctx, 1, 1, 0);
  pf_blank_row(h, w, FORM_ROW, PF_ATTR_FRAME);
  pf_blank_row(h, w, FORM_ROW + 1, PF_ATTR_FRAME);
  message(h, w, NULL);
}

VANTM_EXPORT int vantm_program(const struct vantm_host* host, int argc, void** argv) {
  struct pf_window w;
  char path[PF_PATH_MAX];
  long today;
  int year, month;
  if (host == NULL || host->abi_version != VANTM_ABI_VERSION) return 1;
  path[0] = '\0';
  if (argc >= 1 && argv != NULL && argv[0] != NULL) pf_diary_path(host, (const char*)argv[0], path);

  today = pf_today();
  year = (int)(today / 10000);
  month = (int)(today / 100 % 100);
  if (year < FIRST_YEAR) year = FIRST_YEAR;

  pf_window_open(host, &w, WIN_TOP, WIN_LEFT, WIN_HEIGHT, WIN_WIDTH, " Calendario ", PF_ATTR_FRAME);
  draw_face(host, &w);
  for (;;) {
    struct vantm_key k;
    int y = year, m = month;
    draw_month(host, &w, path, year, month, today);
    k = pf_next_key(host);
    message(host, &w, NULL);
    if (k.kind == VANTM_KEY_END || (k.kind == VANTM_KEY_FUNCTION && k.code == 0)) break;
    if ((k.kind == VANTM_KEY_FUNCTION && k.code == 53) || (k.kind == VANTM_KEY_SPECIAL && k.code == 3)) {
      if (--m == 0) m = 12, --y;
    } else if ((k.kind == VANTM_KEY_FUNCTION && k.code == 54) || (k.kind == VANTM_KEY_SPECIAL && k.code == 4)) {
      if (++m == 13) m = 1, ++y;
    } else if (k.kind == VANTM_KEY_SPECIAL && k.code == 5) {
      --y;
    } else if (k.kind == VANTM_KEY_SPECIAL && k.code == 6) {
      ++y;
    } else if (k.kind == VANTM_KEY_CHAR && (k.ch == 'A' || k.ch == 'a')) {
      add_entry(host, &w, path, year, month);
    }
    if (y >= FIRST_YEAR && y <= LAST_YEAR) year = y, month = m;
  }
  pf_window_close(host, &w);
  return 0;
}
