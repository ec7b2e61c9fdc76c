// The program of a library's link check: the library's objects are linked whole around it.
int main() { return 0; }
