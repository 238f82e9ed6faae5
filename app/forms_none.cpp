// Keeps kelb_app_forms a valid library until its first form lands.
