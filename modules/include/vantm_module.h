/* The module interface: what a program called by name compiles against.
 *
 * A module is a shared object in the module directory, named after its program name in
 * lower case with ".so" ("DEMOAPP1" -> demoapp1.so). It runs inside the shell's process, on
 * the shell's screen memory, and reaches the screen and keyboard only through the host
 * table it is handed. It exports two symbols:
 *
 *   VANTM_ABI_VERSION_SYMBOL  a const int holding VANTM_ABI_VERSION (VANTM_MODULE_ABI does it)
 *   VANTM_ENTRY_SYMBOL        the entry point, of type vantm_program_fn
 *
 * The loader runs a module built for this version or an earlier one (from 1), and refuses one
 * built for a later version or that lacks either symbol. A module built for an earlier version
 * is handed a table whose abi_version says that version: later versions only add services at
 * the end of the table, which such a module never reads, so it runs as it was built.
 * The entry receives its arguments by reference: argv[i] points at the caller's field, which
 * the module may change in place (the start-up record is VANTM_SUR_SIZE bytes). A module
 * stays loaded, with its static data, until the shell releases it.
 *
 * Release unloads the shared object, so the next call starts with fresh static data. A module
 * written in C++ keeps that only if it has no unique symbols (inline or template statics):
 * build it with -fno-gnu-unique, or the loader cannot unload it.
 *
 * Plain C, so that a module may be written in C or C++ and the interface stays the same.
 * Screen positions for display and entry count lines and columns from 1; cell copies count
 * rows and columns from 0, as the shell's own screen routines do.
 */
#ifndef VANTM_MODULE_H
#define VANTM_MODULE_H

#ifdef __cplusplus
extern "C" {
#endif

#define VANTM_ABI_VERSION 2
#define VANTM_ABI_VERSION_SYMBOL "vantm_abi_version"
#define VANTM_ENTRY_SYMBOL "vantm_program"

#if defined(__GNUC__)
#define VANTM_EXPORT __attribute__((visibility("default")))
#else
#define VANTM_EXPORT
#endif

/* Put once in a module's source: the version the module was built against. */
#define VANTM_MODULE_ABI VANTM_EXPORT const int vantm_abi_version = VANTM_ABI_VERSION;

/* The start-up record: its size and the positions (from 1) of the fields a module sees. */
#define VANTM_SUR_SIZE 5352
#define VANTM_SUR_LAST_ITEM 45         /* 2 digits */
#define VANTM_SUR_LAST_SUB_ITEM 47     /* 2 digits */
#define VANTM_SUR_LAST_TASK_ITEM 49    /* 2 digits; "00" = nothing to resume */
#define VANTM_SUR_LAST_APP_LETTER 51   /* 1 character */
#define VANTM_SUR_PENDING_LETTER 59    /* 1 character: a letter the menu is to act on */
#define VANTM_SUR_RESTART_REQUEST 60   /* 1 character: "1"-"9" starts the task again */
#define VANTM_SUR_TASK_SWITCHES 100    /* 10 digits */
#define VANTM_SUR_TASK_CLASS 110       /* 1 character */
#define VANTM_SUR_TASK_MODE 116        /* 1 digit */
#define VANTM_SUR_TASK_PROGRAM 117     /* 8 characters */
#define VANTM_SUR_SHELL_MARK 127       /* 1 character */
#define VANTM_SUR_CALLED_BY_SHELL 129  /* "S" when the menu shell called the module */
#define VANTM_SUR_TASK_MARK 186        /* 1 character */
#define VANTM_SUR_CODE_DIGITS 204      /* 2 digits */
#define VANTM_SUR_PRINTER_NAME 732     /* 30 characters */
#define VANTM_SUR_PROCEDURE_FILE 1452  /* 30 characters */

/* One key or event, as the console decoded it. */
enum vantm_key_kind {
  VANTM_KEY_CHAR = 0,      /* a typed character: ch holds its code page 437 byte */
  VANTM_KEY_ENTER = 1,
  VANTM_KEY_BACKSPACE = 2,
  VANTM_KEY_FUNCTION = 3,  /* code: 0 Esc, 1-10 F1-F10, ... (the shell's key codes) */
  VANTM_KEY_SPECIAL = 4,   /* code: 3 left, 4 right, 5 up, 6 down, ...; mouse with row/col */
  VANTM_KEY_TIMEOUT = 5,   /* the wait's time-out ran out */
  VANTM_KEY_END = 6        /* there will be no more input: return to the caller */
};

struct vantm_key {
  int kind;           /* enum vantm_key_kind */
  unsigned char ch;   /* VANTM_KEY_CHAR */
  unsigned char code; /* VANTM_KEY_FUNCTION, VANTM_KEY_SPECIAL */
  int row;            /* mouse events: row from 0 */
  int col;            /* mouse events: column from 0 */
};

/* Where and how a field is entered. */
struct vantm_entry {
  int line;        /* from 1 */
  int col;         /* from 1 */
  int window;      /* columns shown; 0 = the whole field */
  int attr;        /* attribute of the field's cells; -1 keeps what the screen has */
  int start_blank; /* non-zero: the field is cleared to spaces first */
  int lines;       /* lines of a multi-line field; 0 or 1 = one line */
};

/* How an entry ended: type '0' Enter or field filled, '1' function key, '2' special key,
 * '9' time-out; code is the key's code. type 'E' means the input is gone. */
struct vantm_key_status {
  char type;
  unsigned char code;
};

/* The host table: the shell's screen and keyboard services. ctx is passed back unchanged. */
struct vantm_host {
  int abi_version; /* VANTM_ABI_VERSION */
  void* ctx;

  /* Shows len bytes (code page 437) at line/col from 1 in attribute attr. */
  void (*display)(void* ctx, int line, int col, const char* text, int len, unsigned char attr);
  /* Fills the whole screen with spaces in attribute attr. */
  void (*clear)(void* ctx, unsigned char attr);
  /* Cell copies of n cells from row/col (from 0) on; they return the cells copied. */
  int (*read_chars)(void* ctx, int row, int col, unsigned char* out, int n);
  int (*read_attrs)(void* ctx, int row, int col, unsigned char* out, int n);
  int (*write_chars)(void* ctx, int row, int col, const unsigned char* in, int n);
  int (*write_attrs)(void* ctx, int row, int col, const unsigned char* in, int n);
  /* Places the cursor at line/col from 1; visible 1 shows it, 0 hides it, -1 leaves it. */
  void (*set_cursor)(void* ctx, int line, int col, int visible);
  /* Accepts len characters of field (space-filled) through the shell's field entry. The
   * entry waits for the user's keys without a time-out, whatever time-out the menus use: it
   * never ends with type '9'. A module that wants an entry to end by itself after a while
   * asks for it with accept_timed. */
  void (*accept)(void* ctx, char* field, int len, const struct vantm_entry* spec,
                 struct vantm_key_status* out);
  /* Presents the screen, then waits for one key, at most timeout_tenths tenths of a
   * second (< 0: no limit). A click is its press (VANTM_KEY_SPECIAL 27, with row and col):
   * a mouse release is never returned. */
  void (*read_key)(void* ctx, int timeout_tenths, struct vantm_key* out);
  /* Makes the terminal show the screen as it now is. */
  void (*present)(void* ctx);
  /* The host path of a DOS-style file name, found as the shell finds every name (drive
   * letter, "\" between components, any case, code page 437 letters in the host's spelling):
   * the first len bytes of name, taken up to the first space or control byte. The path is
   * written NUL-terminated into out (size bytes); returns its length, or -1 when the name is
   * blank or the path does not fit (out then holds ""). Added in version 2. */
  int (*host_path)(void* ctx, const char* name, int len, char* out, int size);
  /* As accept, with a time-out: when timeout_tenths tenths of a second pass without a key
   * (counted afresh after every key), the entry ends with type '9' and the field holds what
   * was typed so far. timeout_tenths < 0: no limit, as accept. Added in version 2. */
  void (*accept_timed)(void* ctx, char* field, int len, const struct vantm_entry* spec, int timeout_tenths,
                       struct vantm_key_status* out);
};

/* The entry point. host may be NULL when the caller has no screen to offer. */
typedef int (*vantm_program_fn)(const struct vantm_host* host, int argc, void** argv);

#ifdef __cplusplus
}
#endif

#endif /* VANTM_MODULE_H */
