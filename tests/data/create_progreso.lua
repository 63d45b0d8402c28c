-- Creates a progress bar through the registry of classes, whatever that registry is.
lustrin.create("Faldren.Progreso")
