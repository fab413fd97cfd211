/* "CALENDB": the diary reminder. Two arguments:
 *   1. the diary record, 12 characters: the reminder time HHMM, then the date CCYYMMDD;
 *   2. the diary file's name, 30 characters (see platform.h for the name and the layout).
 *
 * It looks at the entries of the record's date (today's date when the date is zeros or not
 * a valid date). Let T be the later of the reminder time and the time of day now:
 * - with reminder time "0000" it shows every entry of that date; otherwise it shows the
 *   entries whose time is at or before T, so that an entry that fell due between the
 *   reminder and the moment of the call is shown too;
 * - it returns in the record's first 4 characters the time of the first entry of that date
 *   after T, or "0000" when there is none.
 * A reminder time that is not a valid HHMM counts as "0000". The date in the record is left
 * as it came. The entries shown appear in a window, in the order of their times, a page at a
 * time; a key goes on to the next page and returns after the last, Esc returns at once.
 * With nothing to show (a missing diary file among other cases) it shows no window and reads
 * no key. It returns 0.
 */
#include <stdio.h>
#include <string.h>

#include "platform.h"

VANTM_MODULE_ABI

enum {
  WIN_LEFT = 12,
  WIN_WIDTH = 54,
  PAGE_LINES = 12,
  MAX_SHOWN = 500 /* entries of one date kept for the window; further ones are not shown */
};

struct day_entries {
  long date;
  int reminder; /* 0 = none given */
  int limit;    /* T */
  int next;     /* -1 = none */
  int count;
  struct pf_entry shown[MAX_SHOWN];
};

static void take_entry(const struct pf_entry* e, void* arg) {
  struct day_entries* d = (struct day_entries*)arg;
  if (e->date != d->date) return;
  if (e->time > d->limit && (d->next < 0 || e->time < d->next)) d->next = e->time;
  if ((d->reminder == 0 || e->time <= d->limit) && d->count < MAX_SHOWN) d->shown[d->count++] = *e;
}

/* In the order of their times; entries of the same time keep the file's order. */
static void sort_by_time(struct day_entries* d) {
  int i, j;
  for (i = 1; i < d->count; ++i) {
    struct pf_entry e = d->shown[i];
    for (j = i; j > 0 && d->shown[j - 1].time > e.time; --j) d->shown[j] = d->shown[j - 1];
    d->shown[j] = e;
  }
}

/* Shows the entries a page at a time. */
static void show(const struct vantm_host* h, const struct day_entries* d) {
  char text[80];
  int first;
  for (first = 0; first < d->count; first += PAGE_LINES) {
    struct pf_window w;
    struct vantm_key k;
    int lines = d->count - first < PAGE_LINES ? d->count - first : PAGE_LINES;
    int height = lines + 6;
    int i;
    int last = first + lines >= d->count;
    pf_window_open(h, &w, (21 - height) / 2 + 1, WIN_LEFT, height, WIN_WIDTH, " Agenda ", PF_ATTR_FRAME);
    snprintf(text, sizeof text, "Anotaciones del %02ld/%02ld/%04ld", d->date % 100, d->date / 100 % 100,
             d->date / 10000);
    pf_put_centred(h, &w, 1, text, PF_ATTR_NOTE);
    for (i = 0; i < lines; ++i) {
      const struct pf_entry* e = &d->shown[first + i];
      snprintf(text, sizeof text, "%02d:%02d", e->time / 100, e->time % 100);
      pf_put(h, &w, 3 + i, 3, text, PF_ATTR_TITLE);
      pf_put(h, &w, 3 + i, 10, e->text, PF_ATTR_FRAME);
    }
    pf_put_centred(h, &w, height - 2, last ? "Pulse una tecla para continuar" : "Pulse una tecla para ver m\xA0s",
                   PF_ATTR_TEXT);
    k = pf_next_key(h);
    pf_window_close(h, &w);
    if (k.kind == VANTM_KEY_END || (k.kind == VANTM_KEY_FUNCTION && k.code == 0)) return;
  }
}

VANTM_EXPORT int vantm_program(const struct vantm_host* host, int argc, void** argv) {
  static struct day_entries d;
  char path[PF_PATH_MAX];
  char* record;
  int given;
  if (argc < 2 || argv == NULL || argv[0] == NULL || argv[1] == NULL) return 1;
  record = (char*)argv[0];
  pf_diary_path(host, (const char*)argv[1], path);

  memset(&d, 0, sizeof d);
  if (!pf_parse_date(record + 4, &d.date)) d.date = pf_today();
  d.reminder = pf_parse_time(record, &given) ? given : 0;
  d.limit = pf_now();
  if (d.reminder > d.limit) d.limit = d.reminder;
  d.next = -1;

  pf_diary_each(path, take_entry, &d);
  sort_by_time(&d);
  if (d.count > 0 && host != NULL && host->abi_version == VANTM_ABI_VERSION) show(host, &d);

  if (d.next < 0) {
    memcpy(record, "0000", 4);
  } else {
    record[0] = (char)('0' + d.next / 1000);
    record[1] = (char)('0' + d.next / 100 % 10);
    record[2] = (char)('0' + d.next / 10 % 10);
    record[3] = (char)('0' + d.next % 10);
  }
  return 0;
}
