import { THEME_KEY, applyTheme, currentTheme, setTheme } from './theme';

describe('theme', () => {
  it.each([
    ['dark', 'dark'],
    ['"dark"', 'dark'],
    ['light', 'light'],
    ['Dark', 'light'], // anything but "dark" is light
    ['purple', 'light'],
  ])('stored %s shows the %s theme', (stored, theme) => {
    localStorage.setItem(THEME_KEY, stored);
    expect(currentTheme()).toBe(theme);
  });

  it('has the light class exactly for the light theme and sets the colour scheme', () => {
    const root = document.documentElement;
    root.className = 'theme-dark';
    applyTheme('light');
    expect(root.classList.contains('theme-light')).toBe(true);
    expect(root.classList.contains('theme-dark')).toBe(false);
    expect(root.style.colorScheme).toBe('light');
    setTheme('dark');
    expect(localStorage.getItem(THEME_KEY)).toBe('dark');
    expect(root.classList.contains('theme-light')).toBe(false);
    expect(root.style.colorScheme).toBe('dark');
  });
});
