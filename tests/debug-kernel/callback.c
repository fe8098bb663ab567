/* Calls a Pascal handler back, as a library of C or C++ calls a program's handlers. */
typedef void (*THandler)(int value);

void CallHandler(THandler handler, int value) {
    handler(value);
}
