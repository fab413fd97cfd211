/* "CALC": a pocket calculator in a window on the shell's screen. No arguments.
 *
 * Keys: the digits and "." enter a number (at most 15 digits); "+", "-", "*", "/" take the
 * number and the operation; Enter or "=" gives the result; Backspace takes back the last
 * character typed; "C" clears everything; Esc returns to the caller, which gets 0.
 *
 * Operations run in the order they are typed, as on a pocket calculator: "2+3*4=" is 20.
 * An operator typed straight after another replaces it; "=" straight after an operator drops
 * it. A digit after a result starts a new calculation. Division by zero and a result too
 * large for 15 digits show "Error"; after it, "C" or a new number starts again.
 *
 * The display shows numbers right-aligned in fixed notation with up to 15 significant
 * digits (results are rounded to what fits, trailing zeros of the decimals dropped), and the
 * calculation goes on with the number as shown.
 */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "platform.h"

VANTM_MODULE_ABI

enum {
  WIN_TOP = 5,
  WIN_LEFT = 26,
  WIN_HEIGHT = 13,
  WIN_WIDTH = 28,
  DISPLAY_ROW = 2, /* rows and columns inside the window, the frame is 0 */
  DISPLAY_COL = 3,
  DISPLAY_WIDTH = 22,
  MAX_DIGITS = 15
};

struct calc {
  double acc;           /* the result so far */
  char op;              /* pending operation, 0 = none */
  char entry[MAX_DIGITS + 3]; /* the number being typed */
  int entering;         /* the display shows entry */
  int after_result;     /* the last key was Enter or "=" */
  int error;
  char shown[32];       /* the display's text */
};

/* The value of a number as typed or shown: digits, at most one ".", an optional leading "-".
 * Read by hand, so that no locale setting changes what "." means; with at most 15 digits the
 * digits are exact in a double and one division by a power of ten rounds correctly. */
static double number_value(const char* s) {
  double mantissa = 0.0, scale = 1.0;
  int negative = *s == '-', point = 0;
  if (negative) ++s;
  for (; *s != '\0'; ++s) {
    if (*s == '.') {
      point = 1;
    } else if (*s >= '0' && *s <= '9') {
      mantissa = mantissa * 10.0 + (*s - '0');
      if (point) scale *= 10.0;
    }
  }
  return (negative ? -mantissa : mantissa) / scale;
}

/* Formats v in fixed notation with up to 15 significant digits; 0 when it does not fit. */
static int format_number(double v, char* out, size_t size) {
  char buf[64];
  int int_digits, decimals, n;
  double a = fabs(v);
  if (!isfinite(v) || a >= 1e15) return 0;
  n = snprintf(buf, sizeof buf, "%.0f", a);
  if (n < 0 || (size_t)n >= sizeof buf) return 0;
  int_digits = n;
  if (int_digits > MAX_DIGITS) return 0;
  decimals = MAX_DIGITS - int_digits;
  n = snprintf(buf, sizeof buf, "%.*f", decimals, v);
  if (n < 0 || (size_t)n >= sizeof buf) return 0;
  {
    /* The decimal point as this system writes it, whatever the locale's. */
    char* p;
    for (p = buf; *p != '\0'; ++p)
      if ((*p < '0' || *p > '9') && *p != '-') *p = '.';
  }
  if (strchr(buf, '.') != NULL) {
    while (n > 0 && buf[n - 1] == '0') buf[--n] = '\0';
    if (n > 0 && buf[n - 1] == '.') buf[--n] = '\0';
  }
  /* Rounding may carry into a sixteenth digit (999999999999999.7). */
  {
    int count = 0;
    const char* p;
    for (p = buf; *p != '\0' && *p != '.'; ++p)
      if (*p >= '0' && *p <= '9') ++count;
    if (count > MAX_DIGITS) return 0;
  }
  if (strcmp(buf, "-0") == 0) strcpy(buf, "0");
  if ((size_t)n >= size) return 0;
  strcpy(out, buf);
  return 1;
}

static void show_value(struct calc* c, double v) {
  if (!format_number(v, c->shown, sizeof c->shown)) {
    c->error = 1;
    strcpy(c->shown, "Error");
    return;
  }
  c->acc = number_value(c->shown); /* go on with the number as shown */
}

static void clear_all(struct calc* c) {
  c->acc = 0.0;
  c->op = 0;
  c->entry[0] = '\0';
  c->entering = 0;
  c->after_result = 0;
  c->error = 0;
  strcpy(c->shown, "0");
}

static int entry_digits(const struct calc* c) {
  int n = 0;
  const char* p;
  for (p = c->entry; *p != '\0'; ++p)
    if (*p != '.') ++n;
  return n;
}

static void type_char(struct calc* c, char ch) {
  size_t n;
  if (c->error || c->after_result) clear_all(c);
  if (!c->entering) {
    c->entry[0] = '\0';
    c->entering = 1;
  }
  n = strlen(c->entry);
  if (ch == '.') {
    if (strchr(c->entry, '.') != NULL) return;
    if (n == 0) c->entry[n++] = '0';
  } else {
    if (entry_digits(c) >= MAX_DIGITS) return;
    if (n == 1 && c->entry[0] == '0') n = 0; /* no leading zeros */
  }
  c->entry[n++] = ch;
  c->entry[n] = '\0';
  strcpy(c->shown, c->entry);
}

/* Applies the pending operation to the number typed; division by zero and a result that
 * does not fit show "Error". */
static void apply_pending(struct calc* c) {
  double v = number_value(c->entry);
  double r = v;
  switch (c->op) {
    case '+': r = c->acc + v; break;
    case '-': r = c->acc - v; break;
    case '*': r = c->acc * v; break;
    case '/':
      if (v == 0.0) {
        c->error = 1;
        strcpy(c->shown, "Error");
        return;
      }
      r = c->acc / v;
      break;
    default: break;
  }
  show_value(c, r);
}

static void operation(struct calc* c, char op) {
  if (c->error) return;
  if (c->entering) apply_pending(c);
  c->entering = 0;
  c->after_result = 0;
  if (c->error) return;
  c->op = op;
}

static void result(struct calc* c) {
  if (c->error) return;
  if (c->entering) apply_pending(c);
  c->op = 0;
  c->entering = 0;
  c->after_result = 1;
}

static void back_space(struct calc* c) {
  size_t n;
  if (c->error || !c->entering) return;
  n = strlen(c->entry);
  if (n > 0) c->entry[--n] = '\0';
  if (n == 1 && c->entry[0] == '0') c->entry[0] = '\0'; /* "0." back to nothing typed */
  strcpy(c->shown, c->entry[0] != '\0' ? c->entry : "0");
}

static void draw(const struct vantm_host* h, const struct pf_window* w, const struct calc* c) {
  char line[DISPLAY_WIDTH + 1];
  int len = (int)strlen(c->shown);
  memset(line, ' ', sizeof line);
  line[0] = c->op != 0 && !c->error ? c->op : ' ';
  memcpy(line + DISPLAY_WIDTH - 1 - len, c->shown, (size_t)len);
  pf_put_n(h, w, DISPLAY_ROW, DISPLAY_COL - 1, line, DISPLAY_WIDTH, PF_ATTR_FIELD);
  h->set_cursor(h->ctx, w->top + DISPLAY_ROW + 1, w->left + DISPLAY_COL + DISPLAY_WIDTH - 1, -1);
}

static void draw_face(const struct vantm_host* h, const struct pf_window* w) {
  static const char* const pad[4] = {"7   8   9   /", "4   5   6   *", "1   2   3   -", "0   .   =   +"};
  int i;
  pf_window_rule(h, w, 4, PF_ATTR_FRAME);
  for (i = 0; i < 4; ++i) pf_put(h, w, 5 + i, 8, pad[i], PF_ATTR_TITLE);
  pf_window_rule(h, w, 9, PF_ATTR_FRAME);
  pf_put(h, w, 10, 3, "C", PF_ATTR_TITLE);
  pf_put(h, w, 10, 5, "borrar", PF_ATTR_TEXT);
  pf_put(h, w, 10, 14, "\x11\xC4", PF_ATTR_TITLE);
  pf_put(h, w, 10, 17, "corregir", PF_ATTR_TEXT);
  pf_put(h, w, 11, 3, "Intro", PF_ATTR_TITLE);
  pf_put(h, w, 11, 9, "=", PF_ATTR_TEXT);
  pf_put(h, w, 11, 14, "Esc", PF_ATTR_TITLE);
  pf_put(h, w, 11, 18, "salir", PF_ATTR_TEXT);
}

VANTM_EXPORT int vantm_program(const struct vantm_host* host, int argc, void** argv) {
  struct pf_window w;
  struct calc c;
  (void)argc;
  (void)argv;
  if (host == NULL || host->abi_version != VANTM_ABI_VERSION) return 1;

  pf_window_open(host, &w, WIN_TOP, WIN_LEFT, WIN_HEIGHT, WIN_WIDTH, " Calculadora ", PF_ATTR_FRAME);
  draw_face(host, &w);
  clear_all(&c);
  for (;;) {
    struct vantm_key k;
    draw(host, &w, &c);
    k = pf_next_key(host);
    if (k.kind == VANTM_KEY_END || (k.kind == VANTM_KEY_FUNCTION && k.code == 0)) break;
    if (k.kind == VANTM_KEY_ENTER) {
      result(&c);
    } else if (k.kind == VANTM_KEY_BACKSPACE) {
      back_space(&c);
    } else if (k.kind == VANTM_KEY_CHAR) {
      char ch = (char)k.ch;
      if ((ch >= '0' && ch <= '9') || ch == '.') type_char(&c, ch);
      else if (ch == '+' || ch == '-' || ch == '*' || ch == '/') operation(&c, ch);
      else if (ch == '=') result(&c);
      else if (ch == 'C' || ch == 'c') clear_all(&c);
    }
  }
  pf_window_close(host, &w);
  return 0;
}
