// Placeholder until the terminal console lands.
int main() { return 0; }
