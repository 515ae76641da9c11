/* The smallest program that makes the same system calls as one analysis run of the
 * calculator: the records of four questions and the result, one-byte reads of the four
 * replies, the pause prompt and its 1024-byte read. Built statically, it is the baseline
 * for the calculator's start-up and per-run cost. */
#include <unistd.h>

static void put(const char* s, unsigned long n) {
    (void)!write(1, s, n);
}

static void record(const char* s, unsigned long n) {
    char buf[128];
    unsigned long i;
    for (i = 0; i < n; ++i)
        buf[i] = s[i];
    buf[n] = '\r';
    buf[n + 1] = '\n';
    put(buf, n + 2);
}

#define RECORD(s) record(s, sizeof(s) - 1)

static void prompt(const char* s, unsigned long n) {
    record("", 0);
    record(s, n);
    record("", 0);
}

#define PROMPT(s) prompt(s, sizeof(s) - 1)

static void read_line(void) {
    char c;
    while (read(0, &c, 1) == 1 && c != '\n') {}
}

int main(void) {
    char answer[1024];
    PROMPT("An ANALYSIS problem (1) or a DESIGN problem (2)?");
    read_line();
    PROMPT("Input the dielectric constant of the substrate");
    read_line();
    PROMPT("Input the height of the substrate (Unit: mm)");
    read_line();
    PROMPT("Input the width of the microstrip (Unit: mm)");
    read_line();
    PROMPT("Zc is:    50.821   Ohms");
    put("Vexlan Pause - Enter command<CR> or <CR> to continue.\n", 54);
    (void)!read(0, answer, sizeof answer);
    return 0;
}
