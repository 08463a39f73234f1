// main.cpp - vorpix-web: serves one installation over HTTP until SIGINT or SIGTERM.
int main() { return 0; }
