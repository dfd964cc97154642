// A program that does nothing and carries a version resource: the file whose version the copy reads.
int main() { return 0; }
