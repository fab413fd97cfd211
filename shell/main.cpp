// The vantm program: builds or reads the start-up record, runs the shell, exits with
// CALL-STATUS.
int main() { return 0; }
