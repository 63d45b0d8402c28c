// The program around the headers, each compiled in a file of its own.
int main() {
    return 0;
}
