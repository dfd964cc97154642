// Keeps the library non-empty until the portable launcher logic lands.
