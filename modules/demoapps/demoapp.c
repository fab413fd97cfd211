/* A sample application module of the demo installation.
 *
 * It receives one argument, the start-up record, and shows in a framed window on the shell's
 * screen what the menu handed it: the task's program, switches, class, mark and start mode,
 * the printer, the code digits, whether the menu called it, the procedure file and the last
 * choice. A key returns to the menu; the cells the window covered are put back first.
 *
 * Built with DEMOAPP_REQUESTS, the module also lets the user leave requests in the record
 * for the menu: "R" asks for the task to start again once (restart request "1"), "P" and a
 * letter leave that letter pending (in capitals).
 *
 * Texts are code page 437 bytes.
 */
#include <stddef.h>
#include <string.h>

#include "vantm_module.h"

#ifndef DEMOAPP_NAME
#error "DEMOAPP_NAME must name the module"
#endif

VANTM_MODULE_ABI

enum {
  ATTR_FRAME = 0x1F,  /* bright white on blue */
  ATTR_TITLE = 0x1E,  /* yellow on blue */
  ATTR_LABEL = 0x17,  /* light grey on blue */
  ATTR_VALUE = 0x70,  /* black on light grey: the field's whole width shows */
  ATTR_NOTE = 0x1B,   /* light cyan on blue */
  ATTR_SHADOW = 0x00, /* black on black, as the shell's shadows */
  WIN_LEFT = 9,       /* column of the left border, from 0 */
  WIN_WIDTH = 62,
  LABEL_COL = WIN_LEFT + 3,
  LABEL_WIDTH = 27,
  VALUE_COL = LABEL_COL + LABEL_WIDTH + 1
};

/* One line of the window: a label and a field of the record (position from 1, width). */
struct shown_field {
  const char* label;
  int pos;
  int width;
};

static const struct shown_field fields[] = {
    {"Programa de la tarea", VANTM_SUR_TASK_PROGRAM, 8},
    {"Opciones de la tarea", VANTM_SUR_TASK_SWITCHES, 10},
    {"Clase de la tarea", VANTM_SUR_TASK_CLASS, 1},
    {"Marca de la tarea", VANTM_SUR_TASK_MARK, 1},
    {"Modo de arranque", VANTM_SUR_TASK_MODE, 1},
    {"Impresora", VANTM_SUR_PRINTER_NAME, 30},
    {"C\xA2" "digo num\x82rico", VANTM_SUR_CODE_DIGITS, 2},
    {"Llamado desde el men\xA3", VANTM_SUR_CALLED_BY_SHELL, 1},
    {"Fichero de procedimiento", VANTM_SUR_PROCEDURE_FILE, 30},
#ifdef DEMOAPP_REQUESTS
    {"Petici\xA2n de reinicio", VANTM_SUR_RESTART_REQUEST, 1},
    {"Letra pendiente", VANTM_SUR_PENDING_LETTER, 1},
#endif
};

#define FIELD_COUNT ((int)(sizeof fields / sizeof fields[0]))

#ifdef DEMOAPP_REQUESTS
#define REQUEST_LINES 2
#else
#define REQUEST_LINES 0
#endif

/* Border, subtitle, blank, the fields, the last choice, blank, [requests, blank,] footer,
 * border; centred between the menu's first line and its status line. */
#define WIN_HEIGHT (FIELD_COUNT + REQUEST_LINES + 7)
#define WIN_TOP (1 + (21 - (WIN_HEIGHT + 1)) / 2)

/* The cells under the window and its shadow, put back on return. */
static unsigned char saved_chars[WIN_HEIGHT + 1][WIN_WIDTH + 2];
static unsigned char saved_attrs[WIN_HEIGHT + 1][WIN_WIDTH + 2];

static void put(const struct vantm_host* h, int row, int col, const char* text, unsigned char attr) {
  h->display(h->ctx, row + 1, col + 1, text, (int)strlen(text), attr);
}

static void put_n(const struct vantm_host* h, int row, int col, const char* text, int n, unsigned char attr) {
  h->display(h->ctx, row + 1, col + 1, text, n, attr);
}

static void put_centred(const struct vantm_host* h, int row, const char* text, unsigned char attr) {
  int len = (int)strlen(text);
  put(h, row, WIN_LEFT + (WIN_WIDTH - len) / 2, text, attr);
}

static void save_under(const struct vantm_host* h) {
  int r;
  for (r = 0; r <= WIN_HEIGHT; ++r) {
    h->read_chars(h->ctx, WIN_TOP + r, WIN_LEFT, saved_chars[r], WIN_WIDTH + 2);
    h->read_attrs(h->ctx, WIN_TOP + r, WIN_LEFT, saved_attrs[r], WIN_WIDTH + 2);
  }
}

static void restore_under(const struct vantm_host* h) {
  int r;
  for (r = 0; r <= WIN_HEIGHT; ++r) {
    h->write_chars(h->ctx, WIN_TOP + r, WIN_LEFT, saved_chars[r], WIN_WIDTH + 2);
    h->write_attrs(h->ctx, WIN_TOP + r, WIN_LEFT, saved_attrs[r], WIN_WIDTH + 2);
  }
}

static void draw_frame(const struct vantm_host* h) {
  char line[WIN_WIDTH + 1];
  unsigned char shadow[WIN_WIDTH];
  char title[32];
  int r;

  memset(line, '\xCD', WIN_WIDTH);
  line[0] = '\xC9';
  line[WIN_WIDTH - 1] = '\xBB';
  put_n(h, WIN_TOP, WIN_LEFT, line, WIN_WIDTH, ATTR_FRAME);
  line[0] = '\xC8';
  line[WIN_WIDTH - 1] = '\xBC';
  put_n(h, WIN_TOP + WIN_HEIGHT - 1, WIN_LEFT, line, WIN_WIDTH, ATTR_FRAME);

  memset(line, ' ', WIN_WIDTH);
  line[0] = '\xBA';
  line[WIN_WIDTH - 1] = '\xBA';
  for (r = 1; r < WIN_HEIGHT - 1; ++r) put_n(h, WIN_TOP + r, WIN_LEFT, line, WIN_WIDTH, ATTR_FRAME);

  strcpy(title, " " DEMOAPP_NAME " ");
  put_centred(h, WIN_TOP, title, ATTR_TITLE);

  /* The shadow: two columns on the right, one line below, shifted by two. */
  memset(shadow, ATTR_SHADOW, sizeof shadow);
  for (r = 1; r <= WIN_HEIGHT; ++r) h->write_attrs(h->ctx, WIN_TOP + r, WIN_LEFT + WIN_WIDTH, shadow, 2);
  h->write_attrs(h->ctx, WIN_TOP + WIN_HEIGHT, WIN_LEFT + 2, shadow, WIN_WIDTH);
}

static void draw_label(const struct vantm_host* h, int row, const char* label) {
  char text[LABEL_WIDTH + 1];
  size_t len = strlen(label);
  memset(text, '.', LABEL_WIDTH);
  text[LABEL_WIDTH] = '\0';
  memcpy(text, label, len);
  text[len] = ' ';
  put(h, row, LABEL_COL, text, ATTR_LABEL);
}

static void draw_contents(const struct vantm_host* h, const char* sur) {
  int row = WIN_TOP + 1;
  int i;
  put_centred(h, row, "Datos recibidos del men\xA3", ATTR_NOTE);
  row += 2;
  for (i = 0; i < FIELD_COUNT; ++i, ++row) {
    draw_label(h, row, fields[i].label);
    put_n(h, row, VALUE_COL, sur + fields[i].pos - 1, fields[i].width, ATTR_VALUE);
  }
  draw_label(h, row, "Aplicaci\xA2n/submen\xA3/tarea");
  put_n(h, row, VALUE_COL, sur + VANTM_SUR_LAST_ITEM - 1, 2, ATTR_VALUE);
  put(h, row, VALUE_COL + 2, " / ", ATTR_LABEL);
  put_n(h, row, VALUE_COL + 5, sur + VANTM_SUR_LAST_SUB_ITEM - 1, 2, ATTR_VALUE);
  put(h, row, VALUE_COL + 7, " / ", ATTR_LABEL);
  put_n(h, row, VALUE_COL + 10, sur + VANTM_SUR_LAST_TASK_ITEM - 1, 2, ATTR_VALUE);
#ifdef DEMOAPP_REQUESTS
  row += 2;
  put(h, row, LABEL_COL, "R", ATTR_TITLE);
  put(h, row, LABEL_COL + 3, "repetir la tarea", ATTR_LABEL);
  put(h, row, LABEL_COL + 25, "P", ATTR_TITLE);
  put(h, row, LABEL_COL + 28, "dejar una letra pendiente", ATTR_LABEL);
#endif
}

/* The footer line, with the cursor left just after its text. */
static void show_footer(const struct vantm_host* h, const char* text) {
  int row = WIN_TOP + WIN_HEIGHT - 2;
  int len = (int)strlen(text);
  int col = WIN_LEFT + (WIN_WIDTH - len) / 2;
  char blank[WIN_WIDTH - 2];
  memset(blank, ' ', sizeof blank);
  put_n(h, row, WIN_LEFT + 1, blank, WIN_WIDTH - 2, ATTR_FRAME);
  put(h, row, col, text, ATTR_TITLE);
  h->set_cursor(h->ctx, row + 1, col + len + 1, -1);
}

/* The next key; time-outs and mouse releases are not keys here. */
static struct vantm_key next_key(const struct vantm_host* h) {
  struct vantm_key k;
  do h->read_key(h->ctx, -1, &k);
  while (k.kind == VANTM_KEY_TIMEOUT || (k.kind == VANTM_KEY_SPECIAL && k.code == 28));
  return k;
}

#ifdef DEMOAPP_REQUESTS
static int is_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

static void take_request(const struct vantm_host* h, char* sur, struct vantm_key k) {
  if (k.kind != VANTM_KEY_CHAR) return;
  if (k.ch == 'R' || k.ch == 'r') {
    sur[VANTM_SUR_RESTART_REQUEST - 1] = '1';
    return;
  }
  if (k.ch != 'P' && k.ch != 'p') return;
  show_footer(h, "Pulse la letra que queda pendiente");
  k = next_key(h);
  if (k.kind == VANTM_KEY_CHAR && is_letter(k.ch))
    sur[VANTM_SUR_PENDING_LETTER - 1] = (char)(k.ch >= 'a' ? k.ch - 'a' + 'A' : k.ch);
}
#endif

VANTM_EXPORT int vantm_program(const struct vantm_host* host, int argc, void** argv) {
  char* sur;
  struct vantm_key k;
  if (host == NULL || host->abi_version != VANTM_ABI_VERSION || argc < 1 || argv == NULL || argv[0] == NULL)
    return 1;
  sur = (char*)argv[0];

  save_under(host);
  draw_frame(host);
  draw_contents(host, sur);
  show_footer(host, "Pulse una tecla para volver al menu");
  k = next_key(host);
#ifdef DEMOAPP_REQUESTS
  take_request(host, sur, k);
#else
  (void)k;
#endif
  restore_under(host);
  host->present(host->ctx);
  return 0;
}
