// Entry point; the start-up sequence lives in app/startup.
int main() { return 0; }
