// Keeps the library non-empty while a folder holds no sources yet.
